#include "fileio/FileFormats.h"
#include "fileio/ModelFile.h"
#include "fileio/Xyz.h"
#include "model/MainModel.h"

namespace {

RFileFormats BuiltInFormats()
{
    RFileFormats formats;

    const TStructureReader readXyz = [](const std::string& file, TMainModel& model, std::string&) {
        return TXYZ::ImportOne(file, model);
    };
    const TStructureWriter writeXyz = [](const std::string& file, const TMainModel& model, std::string&) {
        return TXYZ::SaveXYZ(file, model);
    };
    formats.readers[FTYPE_XYZ] = readXyz;
    formats.writers[FTYPE_XYZ] = writeXyz;
    formats.writers[FTYPE_TURBOMOL] = writeXyz;
    formats.frameReaders[FTYPE_XYZ_ANIM] = [](const std::string& file, TGroup<TMainModel>& frames, std::string&) {
        RXyzAnimation animation;
        return TXYZ::ImportAnim(file, frames, animation);
    };
    formats.contentTests.xyzFrames = TXYZ::CountXYZModel;

    // A file without frames opens as no atoms, which the dispatcher reports.
    formats.readers[FTYPE_MODEL] = [](const std::string& file, TMainModel& model, std::string& error) {
        TGroup<TMainModel> frames;
        if (!ReadModelFrames(file, frames, error)) return false;
        if (!frames.Empty()) model = frames[0];
        return true;
    };
    formats.frameReaders[FTYPE_MODEL_ANIM] = ReadModelFrames;
    formats.writers[FTYPE_MODEL] = SaveModelFile;
    formats.contentTests.modelFrames = CountModelFrames;

    return formats;
}

} // namespace

RFileFormats& FileFormats()
{
    static RFileFormats formats = BuiltInFormats();
    return formats;
}
