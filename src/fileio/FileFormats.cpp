#include "fileio/FileFormats.h"
#include "fileio/Car.h"
#include "fileio/Cif.h"
#include "fileio/Gro.h"
#include "fileio/LammpsData.h"
#include "fileio/ModelFile.h"
#include "fileio/Mol2.h"
#include "fileio/Msi.h"
#include "fileio/Pdb.h"
#include "fileio/Poscar.h"
#include "fileio/Sdf.h"
#include "fileio/TextRecords.h"
#include "fileio/Xsd.h"
#include "fileio/Xyz.h"
#include "jobs/Env.h"
#include "jobs/ProgramPath.h"
#include "model/MainModel.h"

namespace {

// Readers that raise RFormatError hand its message to the dispatcher.
template <class Read>
bool Reporting(std::string& error, Read read)
{
    try {
        return read();
    } catch (const RFormatError& e) {
        error = e.what();
        return false;
    }
}

void PerceiveMissingBonds(TMainModel& model)
{
    if (model.GetBondCount() == 0) model.ConnectBondsAll();
}

void AddXyz(RFileFormats& formats)
{
    const TStructureWriter writeXyz = [](const std::string& file, const TMainModel& model, std::string&) {
        return TXYZ::SaveXYZ(file, model);
    };
    formats.readers[FTYPE_XYZ] = [](const std::string& file, TMainModel& model, std::string&) {
        return TXYZ::ImportOne(file, model);
    };
    formats.writers[FTYPE_XYZ] = writeXyz;
    formats.writers[FTYPE_TURBOMOL] = writeXyz;
    formats.frameReaders[FTYPE_XYZ_ANIM] = [](const std::string& file, TGroup<TMainModel>& frames, std::string&) {
        RXyzAnimation animation;
        return TXYZ::ImportAnim(file, frames, animation);
    };
    formats.contentTests.xyzFrames = TXYZ::CountXYZModel;
}

void AddModelFile(RFileFormats& formats)
{
    // A file without frames opens as no atoms, which the dispatcher reports.
    formats.readers[FTYPE_MODEL] = [](const std::string& file, TMainModel& model, std::string& error) {
        TGroup<TMainModel> frames;
        if (!ReadModelFrames(file, frames, error)) return false;
        if (!frames.Empty()) model = std::move(frames[0]);
        return true;
    };
    formats.frameReaders[FTYPE_MODEL_ANIM] = ReadModelFrames;
    formats.writers[FTYPE_MODEL] = SaveModelFile;
    formats.contentTests.modelFrames = CountModelFrames;
}

void AddMolFormats(RFileFormats& formats)
{
    formats.readers[FTYPE_MOL] = [](const std::string& file, TMainModel& model, std::string& error) {
        return Reporting(error, [&] {
            if (model.ReadMol(file)) return true;
            error = "ERROR: " + file + " holds fewer than four lines: it is not a molfile.";
            return false;
        });
    };
    formats.frameReaders[FTYPE_SDF] = [](const std::string& file, TGroup<TMainModel>& frames, std::string& error) {
        return Reporting(error, [&] {
            RFrameAnimation animation;
            if (TSDF::Import(file, frames, animation)) return true;
            error = "ERROR: " + file + " holds a record of fewer than four lines.";
            return false;
        });
    };
    formats.readers[FTYPE_MOL2] = [](const std::string& file, TMainModel& model, std::string& error) {
        return Reporting(error, [&] { return model.ReadMol2(file); });
    };
    formats.frameReaders[FTYPE_MOL2_ANIM] = [](const std::string& file, TGroup<TMainModel>& frames,
                                               std::string& error) {
        return Reporting(error, [&] {
            RFrameAnimation animation;
            return TMol2::ReadMol2Animation(file, frames, animation);
        });
    };
    formats.contentTests.mol2Molecules = TMol2::CountMol2Model;

    // These formats carry bonds; a file that gives none gets them perceived.
    for (const EFtype type : {FTYPE_MOL, FTYPE_SDF, FTYPE_MOL2, FTYPE_MOL2_ANIM})
        formats.afterRead[type] = PerceiveMissingBonds;

    formats.writers[FTYPE_MOL] = [](const std::string& file, const TMainModel& model, std::string&) {
        return model.SaveMol(file);
    };
    formats.writers[FTYPE_SDF] = [](const std::string& file, const TMainModel& model, std::string&) {
        return TSDF::SaveSDF(file, model);
    };
    formats.writers[FTYPE_MOL2] = [](const std::string& file, const TMainModel& model, std::string&) {
        return model.SaveMol2(file, "", false, false);
    };
}

void AddPdb(RFileFormats& formats)
{
    formats.readers[FTYPE_PDB] = [](const std::string& file, TMainModel& model, std::string& error) {
        return Reporting(error, [&] { return TPDB::ReadPDB(file, model); });
    };
    formats.afterRead[FTYPE_PDB] = [](TMainModel& model) { model.ConnectBondsPDB(); };
    formats.writers[FTYPE_PDB] = [](const std::string& file, const TMainModel& model, std::string&) {
        return TPDB::SavePDB(file, model);
    };
}

void AddCrystalFormats(RFileFormats& formats)
{
    formats.readers[FTYPE_CIF] = [](const std::string& file, TMainModel& model, std::string& error) {
        return Reporting(error, [&] {
            if (!TEnv::Settings().Values().m_file.m_expandCifWithPymatgen) return TCIF::ReadCIFNoExpand(file, model);
            return TCIF::ReadCIFWithPymatgen(file, TProgramPath::GetAbsolutePath(TProgramPath::GetPython()), model);
        });
    };
    formats.writers[FTYPE_CIF] = [](const std::string& file, const TMainModel& model, std::string&) {
        return TCIF::SaveCIF(file, model);
    };
    formats.readers[FTYPE_POSCAR] = [](const std::string& file, TMainModel& model, std::string& error) {
        return Reporting(error, [&] { return TPOSCAR::ReadPOSCAR(file, model); });
    };
    formats.writers[FTYPE_POSCAR] = [](const std::string& file, const TMainModel& model, std::string&) {
        return TPOSCAR::SavePOSCAR(file, model);
    };
}

void AddGro(RFileFormats& formats)
{
    formats.readers[FTYPE_GRO] = TGro::ReadGro;
    // Residue by residue, as for PDB files: the atom names tell the residues apart.
    formats.afterRead[FTYPE_GRO] = [](TMainModel& model) { model.ConnectBondsPDB(); };
    formats.writers[FTYPE_GRO] = TGro::SaveGro;
    formats.readers[FTYPE_LAMMPS_DATA] = TLammpsData::Read;
    formats.afterRead[FTYPE_LAMMPS_DATA] = PerceiveMissingBonds;
    formats.writers[FTYPE_LAMMPS_DATA] = TLammpsData::Save;
}

// Exchange formats of other modelling programs, read only.
void AddExchangeFormats(RFileFormats& formats)
{
    formats.readers[FTYPE_MSI] = [](const std::string& file, TMainModel& model, std::string& error) {
        return Reporting(error, [&] { return TMSI::ReadMSI(file, model); });
    };
    formats.readers[FTYPE_XSD] = [](const std::string& file, TMainModel& model, std::string& error) {
        return Reporting(error, [&] { return TXSD::ReadXSD(file, model); });
    };
    formats.readers[FTYPE_CAR] = [](const std::string& file, TMainModel& model, std::string& error) {
        return Reporting(error, [&] { return TCAR::ReadCAR(file, model); });
    };
    for (const EFtype type : {FTYPE_MSI, FTYPE_XSD, FTYPE_CAR})
        formats.afterRead[type] = PerceiveMissingBonds;
}

RFileFormats BuiltInFormats()
{
    RFileFormats formats;
    AddXyz(formats);
    AddMolFormats(formats);
    AddPdb(formats);
    AddCrystalFormats(formats);
    AddGro(formats);
    AddExchangeFormats(formats);
    AddModelFile(formats);
    return formats;
}

} // namespace

RFileFormats& FileFormats()
{
    static RFileFormats formats = BuiltInFormats();
    return formats;
}
