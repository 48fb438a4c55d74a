#pragma once
// A structure being edited: a stack folder of its own, scripted answers, and
// the edit commands attached to the model.
#include "model/EditCommands.h"
#include "model/EditHistory.h"
#include "support/RecordingInteraction.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <numbers>
#include <utility>

inline TMainModel BuildMolecule(std::initializer_list<std::pair<const char*, RVector3>> atoms)
{
    TMainModel model;
    for (const auto& [element, p] : atoms) model.m_Atoms.Add(RAtom::Create(element, p));
    model.ConnectBondsAll({});
    return model;
}

// C0-C1 along x; H2..H4 on C0, H5..H7 on C1.
inline TMainModel Ethane()
{
    return BuildMolecule({{"C", {0, 0, 0}},
                          {"C", {1.54, 0, 0}},
                          {"H", {-0.363, 1.027, 0}},
                          {"H", {-0.363, -0.513, 0.889}},
                          {"H", {-0.363, -0.513, -0.889}},
                          {"H", {1.903, -1.027, 0}},
                          {"H", {1.903, 0.513, 0.889}},
                          {"H", {1.903, 0.513, -0.889}}});
}

inline TMainModel Methane()
{
    return BuildMolecule({{"C", {0, 0, 0}},
                          {"H", {0.629, 0.629, 0.629}},
                          {"H", {-0.629, -0.629, 0.629}},
                          {"H", {-0.629, 0.629, -0.629}},
                          {"H", {0.629, -0.629, -0.629}}});
}

// C0, O1, the hydroxy H2, then H3..H5 on C0.
inline TMainModel Methanol()
{
    return BuildMolecule({{"C", {0, 0, 0}},
                          {"O", {1.43, 0, 0}},
                          {"H", {1.75, 0.90, 0}},
                          {"H", {-0.363, 1.027, 0}},
                          {"H", {-0.363, -0.513, 0.889}},
                          {"H", {-0.363, -0.513, -0.889}}});
}

// Six carbons in a flat ring, 1.54 apart.
inline TMainModel CarbonRing()
{
    TMainModel model;
    for (int k = 0; k < 6; ++k) {
        const double a = k * std::numbers::pi / 3.0;
        model.m_Atoms.Add(RAtom::Create("C", RVector3{1.54 * std::cos(a), 1.54 * std::sin(a), 0}));
    }
    model.ConnectBondsAll({});
    return model;
}

inline std::vector<uint8_t> Snapshot(const TMainModel& model)
{
    TGroup<uint8_t> bytes;
    model.Serialize(bytes);
    return bytes.ToArray();
}

class EditSession : public ::testing::Test {
protected:
    void SetUp() override
    {
        TEditHistory::Initialize(m_stack.Path().string(), 0);
        TEditMenu::Attach(&model, {});
        TEditMenu::Options() = {};
    }
    void TearDown() override
    {
        TEditMenu::Attach(nullptr, {});
        TEditHistory::Initialize("", 0);
    }
    // Marks the atoms so that the first one given ends in slot 0.
    void Mark(std::initializer_list<int> atoms)
    {
        model.ClearSelectedAtom();
        std::vector<int> order(atoms);
        for (auto it = order.rbegin(); it != order.rend(); ++it) model.SetSelectedAtom(*it);
    }
    int FilesInStack() const
    {
        int n = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(m_stack.Path())) ++n;
        return n;
    }

    TempDir m_stack;
    ScopedRecording user; // interactive mode: snapshots are written
    TMainModel model;
};
