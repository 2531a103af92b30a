#!/usr/bin/env bash
# Installs what is missing, builds the program and its installer (the tests
# and benchmarks are scripts/test.sh's), puts the settings and the seven empty
# bases in place on the first run (never overwriting anything), and starts
# the program.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
install_missing_packages
build_project vitrorama vitrorama-install
"$BUILD/bin/vitrorama-install" "$@"
exec "$BUILD/bin/vitrorama"
