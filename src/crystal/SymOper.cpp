/*
 * Reads and writes crystallographic symmetry operations such as "-x,y+1/2,z". RSymOper::Read
 * strips blanks and quotes, lowercases, splits on exactly two commas and passes each part to
 * RFormula::Read. RFormula::Read takes signed x, y and z terms, each letter at most once, plus an
 * optional one-digit fraction shift. The shift is kept as sign, numerator and denominator together
 * with their value m_wc. Shift adds a rational offset reduced modulo one, and MakeStr prints the
 * formula back in the same notation.
 */
#include "crystal/SymOper.h"

#include <cctype>
#include <cmath>
#include <numeric>

namespace {

constexpr double kZero = 1e-6;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The coefficient of letter in str: 0 absent, +1 or -1; false when the letter
// follows anything but a sign.
bool ReadCoefficient(const std::string& str, char letter, double& coef)
{
    // In "-x" the letter sits after '-', giving -1; in "2x" a digit precedes it, so the read
    // fails.
    const size_t at = str.find(letter);
    coef = 0;
    if (at == std::string::npos) return true;
    // A repeated letter, as in "x+x", is refused.
    if (str.find(letter, at + 1) != std::string::npos) return false;
    if (at == 0 || str[at - 1] == '+') coef = 1;
    else if (str[at - 1] == '-') coef = -1;
    else return false;
    return true;
}

std::string Term(double coef, char letter, bool first)
{
    // Only the sign is printed, since Read only ever stores coefficients of 0 or ±1.
    if (std::fabs(coef) <= kZero) return {};
    if (coef < 0) return std::string("-") + letter;
    return first ? std::string(1, letter) : std::string("+") + letter;
}

} // namespace

RFormula RFormula::Create(double xc, double yc, double zc, int wc0, int wc1, int wc2)
{
    RFormula f;
    f.Assign(xc, yc, zc, wc0, wc1, wc2);
    return f;
}

void RFormula::Assign(double xc, double yc, double zc, int wc0, int wc1, int wc2)
{
    m_xc = xc;
    m_yc = yc;
    m_zc = zc;
    m_wc0 = wc0;
    m_wc1 = wc1;
    m_wc2 = wc2;
    // m_wc is the shift's value, so (-1, 1, 2) gives -0.5 and (1, 0, 1) gives 0.
    m_wc = static_cast<double>(wc0) * wc1 / wc2;
}

bool RFormula::Read(const std::string& str)
{
    // Every character must belong to a term: letters, signs, digits, one "/".
    for (const char c : str)
        if (c != 'x' && c != 'y' && c != 'z' && c != '+' && c != '-' && c != '/' && !IsDigit(c)) return false;
    if (!ReadCoefficient(str, 'x', m_xc) || !ReadCoefficient(str, 'y', m_yc) || !ReadCoefficient(str, 'z', m_zc))
        return false;
    // A formula with no letter, such as "1/2", is refused.
    if (m_xc == 0 && m_yc == 0 && m_zc == 0) return false;
    const size_t slash = str.find('/');
    if (slash == std::string::npos) {
        // Only letters and signs may remain; a bare integer shift means a whole cell.
        for (size_t i = 0; i < str.size(); ++i)
            if (IsDigit(str[i])) return false;
        // With no fraction the shift is zero, stored as (1, 0, 1).
        Assign(m_xc, m_yc, m_zc, 1, 0, 1);
        return true;
    }
    if (slash == 0 || slash + 1 >= str.size() || str.find('/', slash + 1) != std::string::npos) return false;
    const char num = str[slash - 1];
    const char den = str[slash + 1];
    if (!IsDigit(num) || !IsDigit(den) || den == '0') return false;
    // Both sides of the fraction must be single digits, so "x+11/2" and "x+1/12" are refused.
    const bool endsFraction = slash + 2 == str.size() || !IsDigit(str[slash + 2]);
    const bool startsFraction = slash < 2 || !IsDigit(str[slash - 2]);
    if (!endsFraction || !startsFraction) return false;
    // Nothing but the letters and signs may sit around the fraction.
    for (size_t i = 0; i < str.size(); ++i)
        if (IsDigit(str[i]) && i != slash - 1 && i != slash + 1) return false;
    // In "-x-1/2" the slash is at index 4 and index 2 holds '-', so the sign is -1. A letter
    // before the numerator, as in "x1/2", fails the check on the next line.
    const int sign = slash >= 2 && str[slash - 2] == '-' ? -1 : 1;
    if (slash >= 2 && str[slash - 2] != '-' && str[slash - 2] != '+') return false;
    Assign(m_xc, m_yc, m_zc, sign, num - '0', den - '0');
    return true;
}

std::string RFormula::MakeStr() const
{
    std::string s = Term(m_xc, 'x', true);
    s += Term(m_yc, 'y', s.empty());
    s += Term(m_zc, 'z', s.empty());
    if (std::fabs(m_wc) > kZero) {
        s += m_wc0 < 0 ? "-" : "+";
        s += std::to_string(m_wc1);
        if (m_wc2 != 1) s += "/" + std::to_string(m_wc2);
    }
    return s;
}

void RFormula::Shift(int i1, int i2)
{
    // Adds i1/i2 over a common denominator: 1/2 + 3/4 gives 10/8, 10 % 8 = 2, and dividing by the
    // gcd 2 gives 1/4. The remainder keeps its sign, so -5/4 becomes -1/4.
    int num = m_wc0 * m_wc1 * i2 + m_wc2 * i1;
    int den = m_wc2 * i2;
    if (den < 0) {
        num = -num;
        den = -den;
    }
    const int sign = num < 0 ? -1 : 1;
    num = std::abs(num) % den;
    const int g = std::gcd(num, den);
    if (num == 0) Assign(m_xc, m_yc, m_zc, 1, 0, 1);
    else Assign(m_xc, m_yc, m_zc, sign, num / g, den / g);
}

bool RSymOper::Read(const std::string& str)
{
    std::string text;
    for (const char c : str)
        if (!std::isspace(static_cast<unsigned char>(c)) && c != '\'' && c != '"')
            text += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const size_t c1 = text.find(',');
    const size_t c2 = c1 == std::string::npos ? std::string::npos : text.find(',', c1 + 1);
    // There must be exactly two commas, giving three parts.
    if (c2 == std::string::npos || text.find(',', c2 + 1) != std::string::npos) return false;
    // Reading stops at the first part that fails, but parts read before it, and the coefficients
    // of the failing part, are already overwritten.
    return m_FX.Read(text.substr(0, c1)) && m_FY.Read(text.substr(c1 + 1, c2 - c1 - 1)) &&
           m_FZ.Read(text.substr(c2 + 1));
}

RVector3 RSymOper::Operate(double x, double y, double z) const
{
    return {m_FX.Operate(x, y, z), m_FY.Operate(x, y, z), m_FZ.Operate(x, y, z)};
}

void RSymOper::Shift(int x1, int x2, int y1, int y2, int z1, int z2)
{
    // Each axis gets its own fraction: x1/x2 for x, y1/y2 for y and z1/z2 for z.
    m_FX.Shift(x1, x2);
    m_FY.Shift(y1, y2);
    m_FZ.Shift(z1, z2);
}

std::string RSymOper::MakeStr() const { return m_FX.MakeStr() + "," + m_FY.MakeStr() + "," + m_FZ.MakeStr(); }
