#pragma once
#include "fileio/ZvXml.h"
#include "model/Atom.h"
#include "model/Bond.h"

#include <memory>
#include <vector>

class TModel;

// The "Atoms" and "Bonds" lists of one "Model" element, filled while the text
// is parsed instead of kept as elements. They are read as the element tree
// would read them: every child of "Atoms" is an atom placed by its "ID" (the
// last attribute of a name counts), only the first list of each kind counts,
// and a bond must name two of the atoms.
class TZvmAtomLists {
public:
    TZvmAtomLists();
    ~TZvmAtomLists();
    TZvmAtomLists(const TZvmAtomLists&) = delete;
    TZvmAtomLists& operator=(const TZvmAtomLists&) = delete;

    // Where a child of the "Model" element with that name goes; nullptr for
    // children the tree keeps.
    IZVXMLSubtree* SinkFor(std::string_view name);
    // Hands the atoms and bonds to model, which holds none yet.
    void MoveInto(TModel& model);

private:
    class TAtomsSink;
    class TBondsSink;
    std::unique_ptr<TAtomsSink> m_atoms;
    std::unique_ptr<TBondsSink> m_bonds;
    TZVXMLSkipSubtree m_skip;
    bool m_bAtomsSeen = false;
    bool m_bBondsSeen = false;
};
