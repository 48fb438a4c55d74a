// The heap a model holds once a structure file is open, per atom and where
// it goes; bench/zvm_roundtrip.sh compares the conversions' peaks with it.
//   bench_model_bytes structure-file
#include "fileio/OpenFile.h"
#include "model/AtomParam.h"
#include "model/MainModel.h"

#include <cstdio>
#include <malloc.h>

namespace {

// Large blocks are mapped apart from the heap proper.
size_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// Heap of the strings of an atom that do not fit their inline buffer.
size_t StringHeap(const RAtom& a)
{
    size_t bytes = 0;
    for (const std::string* s : {&a.m_name, &a.m_residue, &a.m_altLoc, &a.m_chain, &a.m_oniom, &a.m_lopt1,
                                 &a.m_lopt2, &a.m_lopt3})
        if (s->capacity() > 15) bytes += s->capacity() + 1;
    return bytes;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s structure-file\n", argv[0]);
        return 2;
    }
    TAtomParam::Initialize(std::string(ZELVANE_SOURCE_DIR) + "/data/atoms_v11.zvx");
    const size_t before = HeapInUse();
    TMainModel model;
    if (!OpenFile(argv[1], model)) return 1;
    const size_t total = HeapInUse() - before;
    const double atoms = model.GetAtomCount() > 0 ? model.GetAtomCount() : 1;
    size_t strings = 0;
    for (const RAtom& a : model.m_Atoms) strings += StringHeap(a);
    const size_t atomArray = model.m_Atoms.Items().capacity() * sizeof(RAtom);
    const size_t bondArray = model.m_Bonds.Items().capacity() * sizeof(RBond);
    const size_t zmatrix = model.m_ZMatrix.Items().capacity() * sizeof(RZMatrixItem);
    std::printf("model_bytes %zu\natoms %d\nbytes_per_atom %.1f\n", total, model.GetAtomCount(), total / atoms);
    std::printf("  atom array   %7.1f B/atom (sizeof(RAtom) %zu, capacity %zu)\n", atomArray / atoms, sizeof(RAtom),
                model.m_Atoms.Items().capacity());
    std::printf("  bond array   %7.1f B/atom (%d bonds of %zu B)\n", bondArray / atoms, model.GetBondCount(),
                sizeof(RBond));
    std::printf("  long strings %7.1f B/atom\n", strings / atoms);
    std::printf("  Z-matrix     %7.1f B/atom (%d rows)\n", zmatrix / atoms, model.m_ZMatrix.GetCount());
    std::printf("  other        %7.1f B/atom\n",
                (static_cast<double>(total) - atomArray - bondArray - strings - zmatrix) / atoms);
    return 0;
}
