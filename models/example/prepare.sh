#!/usr/bin/env bash
# Writes the example model's input files into a run folder: its analysis-case
# file and its model data base.
# Arguments: the run folder, the fixture writer.
set -euo pipefail
cd "$1"
"$2" acd EXAMPLE.acd
"$2" mdb example EXAMPLE.MDB
