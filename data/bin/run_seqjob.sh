#!/bin/bash
# Runs the steps of one workflow job one after another, from the project
# folder. Three arguments per step, in order: its working folder, the folder
# it continues from ("" for none) and its job script. What a step continues
# from is copied into its folder first; the first step that fails stops the
# rest.
cd "$(dirname "$0")" || exit 1
while [ $# -ge 3 ]; do
  dir_new=$1
  dir_old=$2
  script=$3
  shift 3
  if [ -n "$dir_old" ]; then
%SEQ_PROCEDURE%
  fi
  echo "Run ${dir_new}"
  if ! (cd "${dir_new}" && bash "./${script}"); then
    echo "${dir_new} failed"
    exit 1
  fi
done
