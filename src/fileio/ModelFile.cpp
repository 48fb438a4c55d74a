#include "fileio/ModelFile.h"
#include "fileio/ZvXml.h"
#include "model/MainModel.h"

#include <vector>

namespace {

bool SaveFrames(const std::string& file, const std::vector<const TMainModel*>& models, std::string& error)
{
    TZVXMLDocument document;
    TZVXMLNode& root = document.AddChild("zvm");
    root.SetAttribute("zvver", ZELVANE_VERSION);
    TZVXMLNode& frames = root.AddChild("Frames");
    for (const TMainModel* model : models) model->SaveToXML(frames.AddChild("Model"));
    try {
        document.SaveToFile(file);
        return true;
    } catch (const EZVXMLError& e) {
        error = std::string("ERROR: ") + e.what();
        return false;
    }
}

// The "Frames" element; nullptr, with error set, when the file has none.
const TZVXMLNode* LoadFrames(const std::string& file, TZVXMLDocument& document, std::string& error)
{
    try {
        document = TZVXMLDocument::LoadXMLDocument(file);
    } catch (const EZVXMLParseError& e) {
        error = "ERROR: " + file + ": " + e.what();
        return nullptr;
    } catch (const EZVXMLError& e) {
        error = std::string("ERROR: ") + e.what();
        return nullptr;
    }
    const TZVXMLNode* frames = document.DocumentElement()->ChildNodes().FindNode("Frames");
    if (!frames) error = "ERROR: " + file + ": there is no \"Frames\" element.";
    return frames;
}

} // namespace

bool SaveModelFile(const std::string& file, const TMainModel& model, std::string& error)
{
    return SaveFrames(file, {&model}, error);
}

bool SaveModelFrames(const std::string& file, const TGroup<TMainModel>& models, std::string& error)
{
    std::vector<const TMainModel*> frames;
    for (const TMainModel& model : models) frames.push_back(&model);
    return SaveFrames(file, frames, error);
}

bool ReadModelFrames(const std::string& file, TGroup<TMainModel>& models, std::string& error)
{
    TZVXMLDocument document;
    const TZVXMLNode* frames = LoadFrames(file, document, error);
    if (!frames) return false;
    TGroup<TMainModel> read;
    for (const auto& node : frames->ChildNodes()) {
        if (node->NodeName() != "Model") continue;
        TMainModel& model = read.Items().emplace_back();
        model.ReadFromXML(*node);
        model.SetFilePath(file);
    }
    models = std::move(read);
    return true;
}

int CountModelFrames(const std::string& file)
{
    TZVXMLDocument document;
    std::string error;
    const TZVXMLNode* frames = LoadFrames(file, document, error);
    return frames ? frames->ChildNodes().GetCount() : 0;
}
