#pragma once
#include "model/RGB.h"
#include "model/Vector3.h"

#include <cstdint>
#include <string>

struct RAtom {
    int32_t m_iParam = 0; // index into the element table, not the atomic number

private:
    RVector3 m_position; // through GetPosition/SetPosition/Position only

public:
    bool m_visible = true;
    bool m_replicated = false;
    double m_occupancy = 1.0;
    double m_dChargeMulliken = 0.0;
    double m_dChargeESP = 0.0;
    double m_dChargeLowdin = 0.0;
    double m_dChargeNBO = 0.0;
    double m_dChargeUser = 0.0;
    double m_dSpinDensity = 0.0;
    double m_dDiffDensity = 0.0;
    std::string m_oniom;
    int8_t m_iBackBone = 0;
    // The charge a structure file's atom type implies (SYBYL N.4, O.co2),
    // where its charge column holds partial charges. One byte in what was
    // padding, so the record does not grow.
    int8_t m_iFormalCharge = 0;
    // Optimisation flags: "1" free, "0" fixed, other texts are constraint labels.
    std::string m_lopt1 = "1";
    std::string m_lopt2 = "1";
    std::string m_lopt3 = "1";
    std::string m_name;
    std::string m_residue;
    int32_t m_residueSeq = 1;
    std::string m_altLoc;
    std::string m_chain;

    // By atomic number: the first table entry with that number.
    static RAtom Create(int n, const RVector3& v = {});
    static RAtom Create(int n, double x, double y, double z) { return Create(n, RVector3{x, y, z}); }
    // By element symbol.
    static RAtom Create(const std::string& s, const RVector3& v = {});
    static RAtom Create(const std::string& s, double x, double y, double z) { return Create(s, RVector3{x, y, z}); }

    // Sets the table index as given (no look-up) and the position.
    void Assign(int n_, double x_, double y_, double z_);
    // Copies everything except m_altLoc and m_chain.
    void Assign(const RAtom& a);

    int GetNumber() const;
    const std::string& GetElement() const;
    double GetMass() const;
    double GetvdwRadius() const;
    double GetCovalentRadius() const;
    const std::string& GetType() const;
    RRGB GetRGB() const;
    bool IsDummy() const;
    bool IsHydrogen() const { return GetNumber() == 1; }
    // The integral charge of the atom as a structure: m_iFormalCharge, else
    // the user charge when it is a whole number (within a molfile's -15..15).
    int GetFormalCharge() const;

    bool SetNumber(int n);
    bool SetElement(const std::string& s, bool bForce);
    bool SetType(const std::string& s);

    std::string GetStrInfo() const;
    bool HasConstrainedDir() const { return m_lopt1 != "1" || m_lopt2 != "1" || m_lopt3 != "1"; }
    bool IsConstrainedAllDir() const { return m_lopt1 == "0" && m_lopt2 == "0" && m_lopt3 == "0"; }
    std::string GetLopt(int i) const;
    void SetLopt(int i, const std::string& s);

    // Same entry, position, occupancy and the seven charge/density values.
    bool IsSame(const RAtom& atom) const;

    const RVector3& GetPosition() const { return m_position; }
    void SetPosition(const RVector3& v) { m_position = v; }
    // For moving the atom in place.
    RVector3& Position() { return m_position; }
};
