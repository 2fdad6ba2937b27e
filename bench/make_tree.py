# make_tree.py SMALL LARGE SEED: a tree for the archive topics, drawn with the seed: 4,000 text files
# of 100 to 12,000 bytes in nested folders under SMALL, three of 24 MiB of text and one of 16 MiB of
# random bytes under LARGE.
import os, random, sys

small, large, seed = sys.argv[1], sys.argv[2], int(sys.argv[3])
rng = random.Random(seed)
words = [("".join(rng.choice("abcdefghijklmnopqrstuvwxyz") for _ in range(rng.randint(2, 9))))
         for _ in range(3000)]


def text(n):
    out, size = [], 0
    while size < n:
        w = rng.choice(words)
        out.append(w)
        size += len(w) + 1
    return (" ".join(out))[:n].encode()


for i in range(4000):
    d = os.path.join(small, "part%02d" % (i % 40), "sub%d" % (i % 3))
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, "file%04d.txt" % i), "wb") as f:
        f.write(text(rng.randint(100, 12000)))
os.makedirs(large, exist_ok=True)
for i in range(3):
    with open(os.path.join(large, "large%d.txt" % i), "wb") as f:
        for _ in range(24):
            f.write(text(1 << 20))
with open(os.path.join(large, "random.bin"), "wb") as f:
    f.write(rng.randbytes(16 << 20))
