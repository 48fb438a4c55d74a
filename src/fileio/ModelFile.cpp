#include "fileio/ModelFile.h"
#include "fileio/ZvXml.h"
#include "fileio/ZvXmlWriter.h"
#include "fileio/ZvmAtomLists.h"
#include "model/AtomicFile.h"
#include "model/MainModel.h"

#include <map>
#include <vector>

namespace {

// Written while it is formatted, block by block: a large model never sits
// whole in memory as text.
bool SaveFrames(const std::string& file, const std::vector<const TMainModel*>& models, std::string& error)
{
    constexpr size_t kBlockSize = 1 << 20;
    const bool saved = WriteFileAtomically(file, [&models](std::ostream& stream) {
        std::string text = std::string(TZVXMLDocument::kDeclaration) + "\r\n";
        TZVXMLWriter out(text, TZVXMLNode::kDefaultIndent);
        out.FlushEvery(kBlockSize, [&stream](std::string_view block) {
            stream.write(block.data(), static_cast<std::streamsize>(block.size()));
            return static_cast<bool>(stream);
        });
        out.Open("zvm");
        out.Attribute("zvver", ZELVANE_VERSION);
        out.Open("Frames");
        for (const TMainModel* model : models) model->SaveToXML(out);
        out.Close();
        out.Close();
        return out.Finish();
    });
    if (!saved) error = "ERROR: Failed to save file: " + file;
    return saved;
}

// Whether path leads to a "Model" element of the "Frames" that is read.
bool IsModelPath(std::span<TZVXMLNode* const> path)
{
    return path.size() == 3 && path[2]->NodeName() == "Model" && path[0]->ChildNodes().FindNode("Frames") == path[1];
}

// The "Frames" element; nullptr, with error set, when the file has none.
const TZVXMLNode* LoadFrames(const std::string& file, const TZVXMLDivert& divert, TZVXMLDocument& document,
                             std::string& error)
{
    try {
        document = TZVXMLDocument::LoadXMLDocument(file, divert);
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

// The atom and bond lists of each model are read as they are parsed.
bool ReadModelFrames(const std::string& file, TGroup<TMainModel>& models, std::string& error)
{
    std::map<const TZVXMLNode*, TZvmAtomLists> lists;
    const TZVXMLDivert divert = [&lists](std::span<TZVXMLNode* const> path, std::string_view name) {
        return IsModelPath(path) ? lists[path[2]].SinkFor(name) : nullptr;
    };
    TZVXMLDocument document;
    const TZVXMLNode* frames = LoadFrames(file, divert, document, error);
    if (!frames) return false;
    TGroup<TMainModel> read;
    for (const auto& node : frames->ChildNodes()) {
        if (node->NodeName() != "Model") continue;
        TMainModel& model = read.Items().emplace_back();
        model.ReadFromXML(*node, lists[node.get()]);
        model.SetFilePath(file);
    }
    models = std::move(read);
    return true;
}

// Only the frames are counted: what they hold is skipped.
int CountModelFrames(const std::string& file)
{
    TZVXMLSkipSubtree skip;
    const TZVXMLDivert divert = [&skip](std::span<TZVXMLNode* const> path, std::string_view) -> IZVXMLSubtree* {
        return IsModelPath(path) ? &skip : nullptr;
    };
    TZVXMLDocument document;
    std::string error;
    const TZVXMLNode* frames = LoadFrames(file, divert, document, error);
    return frames ? frames->ChildNodes().GetCount() : 0;
}
