// SMILES to 3D with the Open Babel library, built as a module that is loaded
// only when a SMILES string is to be built: the library is large, and every
// other run starts faster without it.
#include "fileio/SmilesPlugin.h"

#include <openbabel/mol.h>
#include <openbabel/obconversion.h>
#include <openbabel/oberror.h>
#include <openbabel/op.h>

extern "C" bool ZvSmilesToXyz(const char* smiles, std::string* xyz, std::string* error)
{
    // The library reports parse problems on stderr; ours go to the user.
    OpenBabel::obErrorLog.StopLogging();
    OpenBabel::OBConversion conversion;
    OpenBabel::OBOp* gen3d = OpenBabel::OBOp::FindType("gen3d");
    if (!conversion.SetInAndOutFormats("smi", "xyz") || gen3d == nullptr) {
        *error = "The Open Babel library has no SMILES or 3D builder plug-in.";
        return false;
    }
    OpenBabel::OBMol molecule;
    if (!conversion.ReadString(&molecule, smiles) || molecule.NumAtoms() == 0) {
        *error = "Invalid SMILES string.";
        return false;
    }
    if (!gen3d->Do(&molecule, "", nullptr, &conversion)) {
        *error = "Could not build 3D coordinates.";
        return false;
    }
    *xyz = conversion.WriteString(&molecule);
    return true;
}
