#!/usr/bin/env bash
# test-user.sh: makes (once) the unprivileged user that tests run permission cases as, and prints
# its name. Root ignores file permissions, so read-only and unwritable cases need an ordinary user;
# run them with `runuser -u "$(bash scripts/test-user.sh)" -- ...`. QVN_TEST_USER names another.
set -euo pipefail
user="${QVN_TEST_USER:-qvntest}"
if ! id -u "$user" >/dev/null 2>&1; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "test-user.sh: the user $user does not exist and only root can make it" >&2
    exit 1
  fi
  useradd --create-home --shell /bin/bash --user-group "$user" >/dev/null 2>&1 || id -u "$user" >/dev/null
fi
echo "$user"
