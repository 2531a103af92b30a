#!/usr/bin/env bash
# Installs what is missing, builds, puts the settings and the seven empty
# bases in place on the first run (never overwriting anything), and starts
# the program.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
install_missing_packages
build_project
"$BUILD/bin/vitrorama-install" "$@"
exec "$BUILD/bin/vitrorama"
