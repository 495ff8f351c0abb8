#!/bin/sh
# Runs a backend test executable against PostgreSQL: the cluster that ./dev test started names
# itself in CORVANE_TEST_DATABASE_URL. Without one the test is skipped (ctest SKIP_RETURN_CODE).
if [ -z "${CORVANE_TEST_DATABASE_URL:-}" ]; then
  echo "no PostgreSQL cluster for this run (./dev test starts one): skipped"
  exit 77
fi
CORVANE_TEST_STORE=postgresql exec "$@"
