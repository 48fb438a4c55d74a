#pragma once
#include "model/MainModel.h"

#include <gtest/gtest.h>

// Every field a structure file can carry, compared one by one so a failure
// names the field.
inline void ExpectSameAtom(const RAtom& a, const RAtom& b, int i)
{
    SCOPED_TRACE("atom " + std::to_string(i));
    EXPECT_EQ(a.m_iParam, b.m_iParam);
    EXPECT_EQ(a.GetPosition(), b.GetPosition());
    EXPECT_EQ(a.m_visible, b.m_visible);
    EXPECT_EQ(a.m_replicated, b.m_replicated);
    EXPECT_EQ(a.m_occupancy, b.m_occupancy);
    EXPECT_EQ(a.m_dChargeMulliken, b.m_dChargeMulliken);
    EXPECT_EQ(a.m_dChargeESP, b.m_dChargeESP);
    EXPECT_EQ(a.m_dChargeLowdin, b.m_dChargeLowdin);
    EXPECT_EQ(a.m_dChargeNBO, b.m_dChargeNBO);
    EXPECT_EQ(a.m_dChargeUser, b.m_dChargeUser);
    EXPECT_EQ(a.m_dSpinDensity, b.m_dSpinDensity);
    EXPECT_EQ(a.m_dDiffDensity, b.m_dDiffDensity);
    EXPECT_EQ(a.m_oniom, b.m_oniom);
    EXPECT_EQ(a.m_iBackBone, b.m_iBackBone);
    EXPECT_EQ(a.m_iFormalCharge, b.m_iFormalCharge);
    EXPECT_EQ(a.m_lopt1, b.m_lopt1);
    EXPECT_EQ(a.m_lopt2, b.m_lopt2);
    EXPECT_EQ(a.m_lopt3, b.m_lopt3);
    EXPECT_EQ(a.m_name, b.m_name);
    EXPECT_EQ(a.m_residue, b.m_residue);
    EXPECT_EQ(a.m_residueSeq, b.m_residueSeq);
    EXPECT_EQ(a.m_altLoc, b.m_altLoc);
    EXPECT_EQ(a.m_chain, b.m_chain);
}

inline void ExpectSameModelContent(const TMainModel& a, const TMainModel& b)
{
    ASSERT_EQ(a.GetAtomCount(), b.GetAtomCount());
    for (int i = 0; i < a.GetAtomCount(); ++i) ExpectSameAtom(a.m_Atoms[i], b.m_Atoms[i], i);
    EXPECT_EQ(a.m_Bonds, b.m_Bonds);
    EXPECT_EQ(a.m_Cell.m_bExist, b.m_Cell.m_bExist);
    EXPECT_EQ(a.m_Cell.m_vector, b.m_Cell.m_vector);
    EXPECT_EQ(a.m_Cell.m_origin, b.m_Cell.m_origin);
    EXPECT_EQ(a.m_Cell.m_boundary, b.m_Cell.m_boundary);
    EXPECT_EQ(a.m_MDFF, b.m_MDFF);
    EXPECT_EQ(a.m_sample, b.m_sample);
    EXPECT_EQ(a.m_bHasChargeMulliken, b.m_bHasChargeMulliken);
    EXPECT_EQ(a.m_bHasChargeESP, b.m_bHasChargeESP);
    EXPECT_EQ(a.m_bHasChargeLowdin, b.m_bHasChargeLowdin);
    EXPECT_EQ(a.m_bHasChargeNBO, b.m_bHasChargeNBO);
    EXPECT_EQ(a.m_bHasChargeUser, b.m_bHasChargeUser);
    EXPECT_EQ(a.m_bHasSpinDensity, b.m_bHasSpinDensity);
    EXPECT_EQ(a.m_bHasDiffDensity, b.m_bHasDiffDensity);
    EXPECT_EQ(a.m_bHasOniom, b.m_bHasOniom);
    EXPECT_EQ(a.m_bHasDipole, b.m_bHasDipole);
    EXPECT_EQ(a.m_vDipole, b.m_vDipole);
    EXPECT_EQ(a.m_vTDM, b.m_vTDM);
    EXPECT_EQ(a.m_ZMatrix, b.m_ZMatrix);
    EXPECT_EQ(a.m_strList1, b.m_strList1);
    EXPECT_EQ(a.m_iPolymerBackbone, b.m_iPolymerBackbone);
    EXPECT_EQ(a.m_bPDB, b.m_bPDB);
}
