#include "view/SceneBuilder.h"
#include "view/DrawStyle.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr double kFaceTolerance = 1e-3; // fractional distance of an atom from a cell face
constexpr double kCrossHalf = 0.2;      // lone atoms drawn as wires show as small crosses
constexpr double kShellScale = 1.35, kShellPad = 0.1;
constexpr uint8_t kShellAlpha = 110;
constexpr std::array<RRGB, 4> kMarkColors{{{255, 255, 0}, {0, 230, 0}, {0, 160, 255}, {255, 0, 255}}};
constexpr RRGB kMultiSelectColor{255, 140, 0};
constexpr RRGB kActivatedColor{0, 255, 255};
constexpr RRGB kArrowColor{230, 120, 0};
constexpr float kArrowShaft = 0.04f;    // radius, angstroms
constexpr double kShortestArrow = 1e-3; // shorter ones are not drawn

std::array<float, 3> ToFloat(const RVector3& v)
{
    return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}

RRgba Rgba(const RRGB& c, uint8_t alpha) { return {c.r, c.g, c.b, alpha}; }

uint8_t ToAlpha(int value) { return static_cast<uint8_t>(std::clamp(value, 0, 255)); }

// How each atom is drawn, decided once per atom.
struct RAtomStyle {
    EDrawMethod method;
    bool visible;
    bool translucent;
};

std::vector<RAtomStyle> AtomStyles(const TModel& model, const TMainViewParam& param, bool bAllWire)
{
    const int n = model.GetAtomCount();
    const bool overrides = param.UsesAtomDrawParams(n);
    std::vector<RAtomStyle> styles(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const EDrawMethod own = overrides ? param.m_AtomDrawParams[i].m_eDrawMethod : param.m_eDrawMethod;
        styles[static_cast<size_t>(i)] = {bAllWire ? DRAW_WIRE : own, IsAtomShown(model, param, i),
                                          overrides && param.m_AtomDrawParams[i].m_bTransluent};
    }
    return styles;
}

// Translations of the repeated cells; just the zero vector without repeats.
std::vector<RVector3> CellImages(const TModel& model, const TViewParam& param)
{
    const TCell& cell = model.m_Cell;
    if (!cell.m_bExist) return {RVector3{}};
    const int nx = param.m_nxCheck ? std::max(param.m_nxCounter, 1) : 1;
    const int ny = param.m_nyCheck ? std::max(param.m_nyCounter, 1) : 1;
    const int nz = param.m_nzCheck ? std::max(param.m_nzCounter, 1) : 1;
    std::vector<RVector3> images;
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j)
            for (int k = 0; k < nz; ++k)
                images.push_back(cell.m_vector[0] * i + cell.m_vector[1] * j + cell.m_vector[2] * k);
    return images;
}

class TSceneBuilder {
public:
    TSceneBuilder(const TModel& model, const TMainViewParam& param, bool bAllWire)
        : m_model(model), m_param(param), m_styles(AtomStyles(model, param, bAllWire))
    {
    }

    RSceneGeometry Build()
    {
        const std::vector<RVector3> images = CellImages(m_model, m_param);
        const std::vector<int> bondsShown = VisibleBondCounts();
        Reserve(images.size());
        for (const RVector3& image : images) {
            for (int i = 0; i < m_model.GetAtomCount(); ++i) {
                const bool lone = bondsShown[static_cast<size_t>(i)] == 0;
                if (Style(i).visible) AddAtom(i, m_model.m_Atoms[i].GetPosition() + image, lone, false);
            }
            for (const RBond& bond : m_model.m_Bonds)
                if (BondShown(bond)) AddBond(bond, image);
            if (m_model.m_Cell.m_bExist && m_param.m_bDrawCell) AddCellEdges(image);
        }
        if (images.size() == 1) AddFaceCopies();
        AddArrows();
        if (m_param.m_bDrawOptFlag) ListConstrainedAtoms();
        m_scene.bounds = Bounds();
        return std::move(m_scene);
    }

private:
    const RAtomStyle& Style(int i) const { return m_styles[static_cast<size_t>(i)]; }

    bool BondShown(const RBond& bond) const
    {
        const int n = m_model.GetAtomCount();
        return bond.m_iAtom1 >= 0 && bond.m_iAtom1 < n && bond.m_iAtom2 >= 0 && bond.m_iAtom2 < n &&
               Style(bond.m_iAtom1).visible && Style(bond.m_iAtom2).visible;
    }

    std::vector<int> VisibleBondCounts() const
    {
        std::vector<int> counts(static_cast<size_t>(m_model.GetAtomCount()), 0);
        for (const RBond& bond : m_model.m_Bonds) {
            if (!BondShown(bond)) continue;
            ++counts[static_cast<size_t>(bond.m_iAtom1)];
            ++counts[static_cast<size_t>(bond.m_iAtom2)];
        }
        return counts;
    }

    void Reserve(size_t images)
    {
        const size_t atoms = static_cast<size_t>(m_model.GetAtomCount()) * images;
        m_scene.pickSpheres.reserve(atoms);
        if (m_param.m_eDrawMethod != DRAW_WIRE) m_scene.spheres.reserve(atoms);
    }

    void Grow(const RVector3& p, double r)
    {
        for (int i = 0; i < 3; ++i) {
            m_lo.SetXYZ(i, std::min(m_lo.xyz(i), p.xyz(i) - r));
            m_hi.SetXYZ(i, std::max(m_hi.xyz(i), p.xyz(i) + r));
        }
    }

    void AddAtom(int i, const RVector3& p, bool lone, bool faceCopy)
    {
        const RAtom& atom = m_model.m_Atoms[i];
        const RAtomStyle& style = Style(i);
        const double pick = PickRadius(atom, style.method, m_param);
        m_scene.pickSpheres.push_back({static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z),
                                       static_cast<float>(pick), i});
        Grow(p, pick);
        if (style.method == DRAW_WIRE) {
            if (lone) AddCross(p, atom.GetRGB());
            return;
        }
        const bool translucent = style.translucent || (faceCopy && !m_param.m_bBothSidesOpaque);
        const uint8_t alpha = translucent ? ToAlpha(m_param.m_iTransparency) : 255;
        const RSphereInstance ball{ToFloat(p), static_cast<float>(BallRadius(atom, style.method, m_param)),
                                   Rgba(atom.GetRGB(), alpha)};
        (translucent ? m_scene.translucentSpheres : m_scene.spheres).push_back(ball);
    }

    void AddCross(const RVector3& p, const RRGB& color)
    {
        for (int axis = 0; axis < 3; ++axis) {
            RVector3 d;
            d.SetXYZ(axis, kCrossHalf);
            AddLine(p - d, p + d, color);
        }
    }

    void AddLine(const RVector3& a, const RVector3& b, const RRGB& color)
    {
        m_scene.lines.push_back({ToFloat(a), Rgba(color, 255)});
        m_scene.lines.push_back({ToFloat(b), Rgba(color, 255)});
        Grow(a, 0.0);
        Grow(b, 0.0);
    }

    // A bond to an image in another cell, or between atoms of different
    // styles, is drawn as two halves, each from its own atom.
    void AddBond(const RBond& bond, const RVector3& image)
    {
        const TCell& cell = m_model.m_Cell;
        const RVector3 offset = cell.m_bExist ? cell.m_vector[0] * bond.m_iPBCX + cell.m_vector[1] * bond.m_iPBCY +
                                                    cell.m_vector[2] * bond.m_iPBCZ
                                              : RVector3{};
        const RVector3 p1 = m_model.m_Atoms[bond.m_iAtom1].GetPosition() + image;
        const RVector3 p2 = m_model.m_Atoms[bond.m_iAtom2].GetPosition() + image;
        const RAtomStyle& s1 = Style(bond.m_iAtom1);
        const RAtomStyle& s2 = Style(bond.m_iAtom2);
        const bool whole = offset.Norm2() == 0.0 && s1.method == s2.method && s1.method != DRAW_WIRE;
        if (whole) {
            AddSticks(p1, p2, bond.m_type, s1.method, s1.translucent || s2.translucent, HidingBall(bond.m_iAtom1),
                      HidingBall(bond.m_iAtom2));
            return;
        }
        AddHalfBond(bond, bond.m_iAtom1, p1, (p1 + p2 + offset) / 2.0);
        AddHalfBond(bond, bond.m_iAtom2, p2, (p2 + p1 - offset) / 2.0);
    }

    void AddHalfBond(const RBond& bond, int atom, const RVector3& from, const RVector3& middle)
    {
        const RAtomStyle& style = Style(atom);
        if (style.method == DRAW_WIRE) AddLine(from, middle, m_model.m_Atoms[atom].GetRGB());
        else AddSticks(from, middle, bond.m_type, style.method, style.translucent, HidingBall(atom), 0.0);
    }

    // Radius of the opaque ball that hides the end of a stick at atom i; 0 when none does.
    double HidingBall(int i) const
    {
        const RAtomStyle& style = Style(i);
        return style.translucent ? 0.0 : BallRadius(m_model.m_Atoms[i], style.method, m_param);
    }

    // Each stick is cut back to where it leaves the balls at its ends (ballA,
    // ballB: their radii, 0 for none); what the balls hide costs drawing time.
    void AddSticks(const RVector3& a, const RVector3& b, EBondType type, EDrawMethod method, bool translucent,
                   double ballA, double ballB)
    {
        if (m_param.m_bDrawSpaceFill) return; // the balls touch; no sticks between them
        const double radius = StickRadius(method, m_param);
        const RRgba color = Rgba(m_param.m_rgbBond, translucent ? ToAlpha(255 - m_param.m_iTransparency) : 255);
        auto& target = translucent ? m_scene.translucentSticks : m_scene.sticks;
        const double length = (b - a).Norm();
        if (length == 0.0) return;
        const RVector3 along = (b - a) / length;
        for (const RStickLayout& stick : StickLayout(type, m_param.m_bDrawMultiBond)) {
            // The stick's rim reaches this far from the bond axis.
            const double reach = radius * (std::fabs(stick.offset) + stick.radiusScale);
            auto inside = [reach](double ball) { return ball > reach ? std::sqrt(ball * ball - reach * reach) : 0.0; };
            const double cutA = inside(ballA), cutB = inside(ballB);
            if (cutA + cutB >= length) continue;
            target.push_back({ToFloat(a + along * cutA), ToFloat(b - along * cutB),
                              static_cast<float>(radius * stick.radiusScale), static_cast<float>(radius * stick.offset),
                              color});
        }
        Grow(a, radius);
        Grow(b, radius);
    }

    // A thin shaft and a thick head on its last fifth.
    void AddArrows()
    {
        const std::vector<RVector3>& arrows = m_param.m_atomArrows;
        if (arrows.size() != static_cast<size_t>(m_model.GetAtomCount())) return;
        const RRgba color = Rgba(kArrowColor, 255);
        for (int i = 0; i < m_model.GetAtomCount(); ++i) {
            const RVector3& v = arrows[static_cast<size_t>(i)];
            if (!Style(i).visible || v.Norm() < kShortestArrow) continue;
            const RVector3 from = m_model.m_Atoms[i].GetPosition(), neck = from + v * 0.8, tip = from + v;
            m_scene.sticks.push_back({ToFloat(from), ToFloat(neck), kArrowShaft, 0.0f, color});
            m_scene.sticks.push_back({ToFloat(neck), ToFloat(tip), 2.5f * kArrowShaft, 0.0f, color});
            Grow(tip, kArrowShaft);
        }
    }

    void AddCellEdges(const RVector3& image)
    {
        const TCell& cell = m_model.m_Cell;
        const RVector3 origin = cell.m_origin + image;
        for (int axis = 0; axis < 3; ++axis) {
            const RVector3& along = cell.m_vector[static_cast<size_t>(axis)];
            const RVector3& u = cell.m_vector[static_cast<size_t>((axis + 1) % 3)];
            const RVector3& v = cell.m_vector[static_cast<size_t>((axis + 2) % 3)];
            for (const RVector3& start : {origin, origin + u, origin + v, origin + u + v})
                AddLine(start, start + along, m_param.m_rgbText);
        }
    }

    // Atoms on a cell face are drawn once more on the opposite face.
    void AddFaceCopies()
    {
        const TCell& cell = m_model.m_Cell;
        if (!cell.m_bExist || !m_param.m_bShowBothSides || m_model.GetAtomCount() > m_param.m_nMaxShowBothSides)
            return;
        for (int i = 0; i < m_model.GetAtomCount(); ++i) {
            if (!Style(i).visible) continue;
            const std::vector<RVector3> copies =
                cell.GetPosReplacatedOnBoundaries(m_model.m_Atoms[i].GetPosition(), kFaceTolerance);
            for (size_t c = 1; c < copies.size(); ++c) AddAtom(i, copies[c], true, true);
        }
    }

    void ListConstrainedAtoms()
    {
        for (int i = 0; i < m_model.GetAtomCount(); ++i)
            if (Style(i).visible && m_model.m_Atoms[i].HasConstrainedDir()) m_scene.constrainedAtoms.push_back(i);
    }

    RBoundingSphere Bounds() const
    {
        if (m_lo.x > m_hi.x) return {};
        return {(m_lo + m_hi) / 2.0, (m_hi - m_lo).Norm() / 2.0};
    }

    const TModel& m_model;
    const TMainViewParam& m_param;
    std::vector<RAtomStyle> m_styles;
    RSceneGeometry m_scene;
    RVector3 m_lo = RVector3::Create(INFINITY), m_hi = RVector3::Create(-INFINITY);
};

} // namespace

bool IsAtomShown(const TModel& model, const TMainViewParam& param, int i)
{
    const RAtom& atom = model.m_Atoms[i];
    const bool overridden = param.UsesAtomDrawParams(model.GetAtomCount()) && !param.m_AtomDrawParams[i].m_bVisible;
    return atom.m_visible && !overridden && (param.m_bDrawHydrogens || !atom.IsHydrogen()) &&
           (param.m_bDrawDummyAtom || !atom.IsDummy());
}

bool TooLargeForBalls(const TViewParam& param, int atomCount) { return atomCount > param.m_iMinNumAtomWireModel; }

RSceneGeometry BuildScene(const TModel& model, const TMainViewParam& param, bool bAllWire)
{
    return TSceneBuilder(model, param, bAllWire).Build();
}

std::vector<RSphereInstance> BuildMarks(const TMainModel& model, const TMainViewParam& param, bool bAllWire)
{
    const std::vector<RAtomStyle> styles = AtomStyles(model, param, bAllWire);
    const int n = model.GetAtomCount();
    std::vector<RSphereInstance> shells;
    auto addShell = [&](int i, const RRGB& color) {
        if (i < 0 || i >= n || !styles[static_cast<size_t>(i)].visible) return;
        const RAtom& atom = model.m_Atoms[i];
        const double r = PickRadius(atom, styles[static_cast<size_t>(i)].method, param) * kShellScale + kShellPad;
        shells.push_back({ToFloat(atom.GetPosition()), static_cast<float>(r), Rgba(color, kShellAlpha)});
    };
    if (param.ShowsMarks())
        for (size_t slot = 0; slot < model.m_iSelectedAtom.size(); ++slot)
            addShell(model.m_iSelectedAtom[slot], kMarkColors[slot]);
    if (param.ShowsMultiSelection())
        for (int i : model.m_iMultiSelect) addShell(i, kMultiSelectColor);
    for (int i : model.m_iActivated) addShell(i, kActivatedColor);
    return shells;
}
