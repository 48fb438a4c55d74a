#include "fileio/SpaceGroupJson.h"
#include "crystal/SpaceGroupAnalysis.h"

void AddSpaceGroupJson(const TModel& model, RJson& doc)
{
    if (!model.m_Cell.m_bExist) return;
    std::string error;
    const std::optional<RSpaceGroupResult> group = TSpglib::Analyse(model, error);
    RJson entry = RJson::MakeObject();
    if (group) {
        entry.Set("number", group->number);
        entry.Set("symbol", group->symbol);
    } else {
        entry.Set("error", error);
    }
    doc.Set("space_group", entry);
}
