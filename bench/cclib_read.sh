# Reading one output file as whole processes: cclib parsing it, and Zelvane
# opening it and writing every result as JSON; each side runs three times and
# the best times are compared. Sourced after timing.sh and prepare; needs
# $zelvane and $work.
#   compare_cclib_read <what> <output file> <target ratio>
compare_cclib_read() {
    local what="$1" output="$2" target="$3" cclib_us zelvane_us
    /usr/bin/python3 -c "import cclib" 2> /dev/null || { echo "cclib not found: install python3-cclib" >&2; exit 2; }
    cclib_us=$(best_time /usr/bin/python3 -c "import sys, cclib; d = cclib.io.ccread(sys.argv[1]); print(len(d.atomcoords))" "$output")
    echo "cclib:   $(tail -n 1 "$work/last.log") geometries"
    zelvane_us=$(best_time "$zelvane" "$output" -json "$work/out.json" -s)
    echo "Zelvane: $(cat "$work/last.log"), $(/usr/bin/python3 -c "import json, sys; print(json.load(open(sys.argv[1]))['frames'])" "$work/out.json") geometries"
    compare "$what" "$cclib_us" "$zelvane_us" "$target" cclib
}
