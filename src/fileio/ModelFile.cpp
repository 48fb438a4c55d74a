#include "fileio/ModelFile.h"
#include "fileio/ZvXml.h"
#include "fileio/ZvXmlWriter.h"
#include "fileio/ZvmAtomLists.h"
#include "model/AtomicFile.h"
#include "model/MainModel.h"

#include <fstream>
#include <map>
#include <string_view>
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

namespace {

// Counts the "Model" elements of the first "Frames" below the document
// element from the tags alone, skimmed as the parser splits them (comments
// skipped, "<?...>" ignored). It checks nothing: a broken file is reported by
// the read that follows, and counting costs a fraction of that read.
class TFrameCounter {
public:
    // Takes the tags of text that are complete; returns how much of text it used.
    size_t Feed(std::string_view text)
    {
        size_t pos = 0;
        while ((pos = text.find('<', pos)) != std::string_view::npos) {
            const std::string_view rest = text.substr(pos);
            if (rest.size() < 4) return pos;
            if (rest.starts_with("<!--")) {
                const size_t end = rest.find("-->", 4);
                if (end == std::string_view::npos) return pos;
                pos += end + 3;
                continue;
            }
            const size_t close = rest.find('>');
            if (close == std::string_view::npos) return pos;
            Tag(rest.substr(0, close + 1));
            pos += close + 1;
        }
        return text.size();
    }
    int Count() const { return m_count; }

private:
    void Tag(std::string_view tag)
    {
        if (tag.starts_with("<?")) return;
        if (tag.starts_with("</")) {
            if (--m_depth == 1) m_bInFrames = false;
            return;
        }
        const bool bClosed = tag.ends_with("/>");
        const std::string_view name = tag.substr(1, tag.find_first_of(" \t\r\n/>", 1) - 1);
        if (m_depth == 1 && name == "Frames" && !m_bFramesSeen) {
            m_bFramesSeen = true;
            m_bInFrames = !bClosed;
        } else if (m_depth == 2 && m_bInFrames && name == "Model") {
            ++m_count;
        }
        if (!bClosed) ++m_depth;
    }

    int m_depth = 0;
    bool m_bFramesSeen = false;
    bool m_bInFrames = false;
    int m_count = 0;
};

} // namespace

// Read in blocks, not whole: a large single-frame file is read once more to open it.
int CountModelFrames(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) return 0;
    constexpr size_t kBlockSize = 1 << 20;
    TFrameCounter counter;
    std::string pending;
    std::vector<char> block(kBlockSize);
    while (in.read(block.data(), static_cast<std::streamsize>(block.size())) || in.gcount() > 0) {
        pending.append(block.data(), static_cast<size_t>(in.gcount()));
        pending.erase(0, counter.Feed(pending));
    }
    return counter.Count();
}
