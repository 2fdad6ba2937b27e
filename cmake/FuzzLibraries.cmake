# The libraries a fuzz target may read input through: the fuzz build links each target with every
# one of them that exists, and the test run replays the targets' seeds with the same set.
set(QVN_FUZZ_LIBRARIES qvnweb qvnidentry qvnidserver qvnidservice qvninstall qvnsetup qvnsigner qvnpackaging qvncli qvnverify
  qvnverifycli)
