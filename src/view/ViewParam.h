#pragma once
#include "model/Group.h"
#include "model/MainModel.h"
#include "model/RGB.h"

#include <cstdint>
#include <string>
#include <vector>

enum EDrawMethod : uint8_t { DRAW_BS, DRAW_SLIM, DRAW_WIRE };
// Which marks the mark switch shows: the picked atoms, the multi-selection or both.
enum EDrawMark : uint8_t { DRAW_MARK_BOTH, DRAW_MARK_MARK, DRAW_MARK_GROUP };

// A per-atom drawing override.
struct RAtomDrawParam {
    EDrawMethod m_eDrawMethod = DRAW_BS;
    bool m_bVisible = true;
    bool m_bTransluent = false;
};
static_assert(sizeof(RAtomDrawParam) == 3);

// A point on the view in pixels from its top-left corner.
struct RScreenPoint {
    int32_t x = 0;
    int32_t y = 0;
};

// The look of the 3D view, shared by all its panes.
class TViewParam {
public:
    static constexpr double kMinZoom = 1e-3;
    static constexpr double kMaxZoom = 1e3;

    std::string m_title = "Zelvane";
    bool m_bDrawInformation = false;
    bool m_bDrawMark = false;
    bool m_bDrawOptFlag = true;
    bool m_bDrawGroupSelect = false;
    bool m_bDrawMultiBond = true;
    bool m_bDrawAxis = true;
    bool m_bDrawGradient = true;
    bool m_bDrawCell = true;
    bool m_bDrawHydrogens = true;
    EDrawMethod m_eDrawMethod = DRAW_BS;
    EDrawMark m_eDrawMark = DRAW_MARK_BOTH;
    bool m_bDrawCoordinate = false;
    EAnnotationType m_eAnnotation = ANNOTATION_NONE;
    double m_dFactorZoom = 1.0;
    double m_dFactorAtom = 0.25;
    double m_dFactorBond = 10.0;
    double m_dFactorSlimAtom = 0.08;
    double m_dFactorSlimBond = 4.0;
    double m_dFactorTransp = 0.0;
    bool m_bPerspect = false;
    bool m_bFog = true;
    int32_t m_nFogMinAtom = 50;
    bool m_bSpecular = false;
    bool m_bCentering = true;
    bool m_bThreeView = false;
    RRGB m_rgbBond{200, 200, 200};
    RRGB m_rgbBack{200, 255, 255};
    RRGB m_rgbBack3D{0, 26, 64};
    RRGB m_rgbText{0, 0, 0};
    int32_t m_nxCounter = 1, m_nyCounter = 1, m_nzCounter = 1;
    bool m_nxCheck = false, m_nyCheck = false, m_nzCheck = false;
    bool m_bViewCenterAfterOpen = true;
    std::string m_message;
    int32_t m_iDrawAxisKind = 0;
    int32_t m_iAnnotationFont = 1;
    int32_t m_iAnnotationPos = 1;
    bool m_bAnnotationBG = true, m_bAnnotationBorder = true;
    int32_t m_iTransparency = 105;
    TGroup<RAtomDrawParam> m_AtomDrawParams;
    int32_t m_iColorSet = 1;
    bool m_bShowBothSides = true;
    int32_t m_nMaxShowBothSides = 200;
    bool m_bBothSidesOpaque = false;
    bool m_bForceWire = false;
    int32_t m_iMinNumAtomWireModelZoom = 10000;
    int32_t m_iMinNumAtomWireModel = 100000;
    int32_t m_iTimeWireModelZoom = 500;

    void Init() { *this = TViewParam{}; }
    void InitFactor();
    void InitFactorSlim();
    // Keeps the zoom within [kMinZoom, kMaxZoom].
    void AddFactorZoom(double dInc);
    // Bond, background, 3D background and text colours of colour set m_iColorSet.
    void ResetColor();
    // The overrides count only when there is one per atom.
    bool UsesAtomDrawParams(int atomCount) const { return atomCount > 0 && m_AtomDrawParams.GetCount() == atomCount; }
    // Whether picked-atom marks and the multi-selection are drawn.
    bool ShowsMarks() const { return m_bDrawMark && m_eDrawMark != DRAW_MARK_GROUP; }
    bool ShowsMultiSelection() const { return m_bDrawGroupSelect || (m_bDrawMark && m_eDrawMark != DRAW_MARK_MARK); }
};

class TMainViewParam : public TViewParam {
public:
    bool m_bDrawChargeGraph = false;
    bool m_bDrawChargeText = false;
    double m_dChargeScale = 1.0;
    bool m_bChargeScaleLog = false;
    double m_dFogDensity = 0.5; // share of the background colour at the far end of the structure
    bool m_bDrawDipole = false;
    int32_t m_iDipole = 0;
    double m_dDipoleScale = 1.0;
    bool m_bDrawMesh = false;
    bool m_bDrawDummyAtom = true;
    bool m_bDrawBackbone = false;
    bool m_bDrawSpaceFill = false;
    bool m_bDrawRectangle = false;
    RScreenPoint m_pRectFrom, m_pRectTo;
    int32_t m_iPackPBC = 0;
    int32_t m_nKeywordFontSize = 10;
    int32_t m_nScrollSpeed = 1;
    bool m_bShowInfoCell = true;
    bool m_bShowInfoVolume = false;
    bool m_bShowInfoCharge = false;
    bool m_bPatentView = false;
    // Per atom, an arrow from the atom (a vibration's displacements); drawn
    // only when there is one per atom.
    std::vector<RVector3> m_atomArrows;

    void Init() { *this = TMainViewParam{}; }
};
