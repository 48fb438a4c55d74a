#pragma once
#include "model/Vector3.h"

#include <string>

// One coordinate of a symmetry operation: x' = xc x + yc y + zc z + wc, the
// translation kept as sign and fraction so that it prints exactly.
struct RFormula {
    double m_xc = 0, m_yc = 0, m_zc = 0;
    double m_wc = 0;
    int m_wc0 = 1; // sign of the translation
    int m_wc1 = 0; // numerator
    int m_wc2 = 1; // denominator

    static RFormula Create(double xc, double yc, double zc, int wc0, int wc1, int wc2);
    void Assign(double xc, double yc, double zc, int wc0, int wc1, int wc2);
    double Operate(double x, double y, double z) const { return m_xc * x + m_yc * y + m_zc * z + m_wc; }
    // An expression without blanks, such as "-x+1/2" or "y-x": coefficients
    // -1, 0 or 1 and a one-digit fraction. False when malformed; the fields
    // then keep what was read so far.
    bool Read(const std::string& str);
    std::string MakeStr() const;
    // Adds i1/i2 to the translation, reduced and kept within one cell.
    void Shift(int i1, int i2);
};

// A symmetry operation on fractional coordinates.
struct RSymOper {
    RFormula m_FX, m_FY, m_FZ;

    // "X,Y,Z"; blanks and single quotes are ignored, letters may be capitals.
    bool Read(const std::string& str);
    RVector3 Operate(double x, double y, double z) const;
    RVector3 Operate(const RVector3& f) const { return Operate(f.x, f.y, f.z); }
    void Shift(int x1, int x2, int y1, int y2, int z1, int z2);
    std::string MakeStr() const;
};
