#!/usr/bin/env python3
"""Write src/crystal/SpaceGroupData.inc, the space-group table compiled into the program.

Source: spglib's database of the 530 Hall settings (Debian python3-spglib,
`spglib.get_symmetry_from_database` and `spglib.get_spacegroup_type`).

Each Hall setting is stored as its centring letter and the operations of one
coset per rotation (the general positions without the centring copies, which
TBravais adds back). spglib does not carry the printed order of the general
positions; the operations keep spglib's database order, identity first.

Settings are numbered per group as the builder counts them: monoclinic groups
with cell choices b1 b2 b3 c1 c2 c3, the others b c; orthorhombic groups the
six axis permutations abc ba-c cab -cba bca a-cb (a permutation that gives
the same operations as another has no Hall setting of its own and points at
that one, up to a shift of the origin); origin choices 1 2; rhombohedral groups H then R. Hall settings
left over (unique axis a, negative axes, orthorhombic origin choice 2) follow
as further settings, so every one of the 530 can be chosen.

Usage: make_space_groups.py [output_file]   (default: src/crystal/SpaceGroupData.inc)
"""

import sys
from fractions import Fraction
from pathlib import Path

import spglib

ORTHO_PERMUTATIONS = ["", "ba-c", "cab", "-cba", "bca", "a-cb"]
MONO_CHOICES = ["b1", "b2", "b3", "c1", "c2", "c3"]
MONO_AXES = ["b", "c"]


def fraction(t):
    f = Fraction(t).limit_denominator(12) % 1
    assert abs(float(f) - (t % 1.0)) < 1e-9 or abs(float(f) - (t % 1.0) + 1) < 1e-9, t
    assert f.denominator < 10, t
    return f


def formula(row, t):
    text = ""
    for c, letter in zip(row, "xyz"):
        if c == 0:
            continue
        text += ("-" if c < 0 else ("+" if text else "")) + letter
    if t != 0:
        text += "+%d/%d" % (t.numerator, t.denominator)
    return text


def operation_text(rot, trans):
    return ",".join(formula(rot[i], trans[i]) for i in range(3))


def operations(hall):
    db = spglib.get_symmetry_from_database(hall)
    return [(tuple(map(tuple, r.tolist())), tuple(fraction(x) for x in t))
            for r, t in zip(db["rotations"], db["translations"])]


def coset_representatives(ops):
    seen, reps = set(), []
    for rot, trans in ops:
        if rot not in seen:
            seen.add(rot)
            reps.append((rot, trans))
    return reps


def axis_matrix(setting):
    """Columns: the new axes in old coordinates, for a permutation such as 'ba-c'."""
    cols, sign = [], 1
    for ch in setting:
        if ch == "-":
            sign = -1
            continue
        v = [0, 0, 0]
        v["abc".index(ch)] = sign
        cols.append(v)
        sign = 1
    return [[cols[j][i] for j in range(3)] for i in range(3)]


def transformed_set(ops, setting):
    if not setting:
        return frozenset(ops)
    p = axis_matrix(setting)
    pt = [[p[j][i] for j in range(3)] for i in range(3)]  # inverse of a signed permutation

    def mul(a, b):
        return [[sum(a[i][k] * b[k][j] for k in range(3)) for j in range(3)] for i in range(3)]

    out = set()
    for rot, trans in ops:
        r = mul(mul(pt, [list(x) for x in rot]), p)
        t = tuple(sum(pt[i][k] * trans[k] for k in range(3)) % 1 for i in range(3))
        out.add((tuple(map(tuple, r)), t))
    return frozenset(out)


def same_up_to_origin(ops, wanted):
    """Whether ops equal wanted after moving the origin by some multiple of 1/8."""
    eighths = [Fraction(i, 8) for i in range(8)]
    for s in ((a, b, c) for a in eighths for b in eighths for c in eighths):
        moved = frozenset((rot, tuple((t[i] + sum(rot[i][k] * s[k] for k in range(3)) - s[i]) % 1 for i in range(3)))
                          for rot, t in ops)
        if moved == wanted:
            return True
    return False


def symbol(text):
    return text.replace("_", "")


def mono_short(full):
    parts = full.split()
    rest = [p for p in parts[1:] if p != "1"]
    return " ".join([parts[0]] + (rest or ["1"]))


def main():
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parents[2] / "src/crystal/SpaceGroupData.inc"
    types = {h: spglib.get_spacegroup_type(h) for h in range(1, 531)}
    ops = {h: operations(h) for h in range(1, 531)}
    by_group = {}
    for h, t in types.items():
        by_group.setdefault(t["number"], []).append(h)

    lines = []
    for h in range(1, 531):
        t = types[h]
        centring = t["hall_symbol"].lstrip("-")[0]
        full = symbol(t["international_full"])
        short = mono_short(full) if 3 <= t["number"] <= 15 else symbol(t["international"].split("=")[0].strip())
        reps = " ".join(operation_text(r, tr) for r, tr in coset_representatives(ops[h]))
        lines.append("H\t%d\t%d\t%s\t%s\t%s\t%s\t%s\t%s" % (h, t["number"], t["choice"], centring, t["hall_symbol"],
                                                       short, full, reps))

    for sg in range(1, 231):
        halls = by_group[sg]
        choice = {types[h]["choice"]: h for h in halls}
        settings = []
        if 3 <= sg <= 15:
            names = MONO_CHOICES if "b1" in choice else MONO_AXES
            settings = [choice[n] for n in names]
        elif 16 <= sg <= 74:
            origins = ["1", "2"] if "1" in choice else [""]
            for origin in origins:
                base = ops[choice[origin]]
                for perm in ORTHO_PERMUTATIONS:
                    key = origin + perm
                    if key in choice:
                        settings.append(choice[key])
                        continue
                    wanted = transformed_set(base, perm)
                    match = [h for h in halls if types[h]["choice"].startswith(origin) and same_up_to_origin(ops[h], wanted)]
                    assert match, (sg, key)
                    settings.append(match[0])
        else:
            settings = list(halls)
        settings += [h for h in halls if h not in settings]
        for st, h in enumerate(settings, start=1):
            lines.append("S\t%d\t%d\t%d" % (sg, st, h))

    with open(out, "w") as f:
        f.write("// Generated by data/tools/make_space_groups.py from spglib's Hall-setting database; do not edit.\n")
        for line in lines:
            f.write('"%s",\n' % line.replace("\t", "\\t").replace('"', '\\"'))


if __name__ == "__main__":
    main()
