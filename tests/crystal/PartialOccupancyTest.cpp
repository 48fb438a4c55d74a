// Ordered structures from site occupancies: composition, distinct fillings
// up to whole-cell translations, the limit, sampling, and the files written.
#include "crystal/PartialOccupancy.h"
#include "fileio/FileIoFixtures.h"
#include "fileio/OpenFile.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

namespace {

TCell CubicCell(double a)
{
    TCell cell;
    cell.m_bExist = true;
    cell.m_vector = {RVector3{a, 0, 0}, RVector3{0, a, 0}, RVector3{0, 0, a}};
    return cell;
}

ROccupancyRequest HalfGoldHalfCopper(int na, int nb, int nc)
{
    ROccupancyRequest r;
    r.na = na;
    r.nb = nb;
    r.nc = nc;
    r.sites = {{RVector3{0, 0, 0}, {{"Au", 0.5}, {"Cu", 0.5}}}};
    return r;
}

TEST(PartialOccupancyTest, SmallCountsAreEnumeratedUpToTranslations)
{
    ScopedUserHome home;
    ROccupancyRequest r = HalfGoldHalfCopper(2, 2, 1);
    EXPECT_EQ(TPartialOccupancy::EstimateCount(r), 6);
    std::vector<TMainModel> out;
    std::string error;
    ASSERT_TRUE(TPartialOccupancy::Generate(r, CubicCell(3), out, error)) << error;
    // Two golds on a 2 x 2 torus: side by side along a, along b, or diagonal.
    ASSERT_EQ(out.size(), 3u);
    for (const TMainModel& m : out) {
        EXPECT_EQ(m.GetMolFormula(), "Au2Cu2");
        EXPECT_EQ(m.GetAtomCount(), 4);
        EXPECT_EQ(m.m_Cell.m_vector[0], (RVector3{6, 0, 0}));
    }
    r.limit = 2;
    ASSERT_TRUE(TPartialOccupancy::Generate(r, CubicCell(3), out, error));
    EXPECT_EQ(out.size(), 2u);
}

TEST(PartialOccupancyTest, VacanciesAndRoundingKeepTheSiteWithinItsCopies)
{
    ROccupancyRequest r;
    r.na = 3;
    r.sites = {{RVector3{0, 0, 0}, {{"Fe", 0.5}, {"Ni", 0.5}}}, {RVector3{0.5, 0.5, 0.5}, {{"O", 0.7}}}};
    // Fe 1.5 and Ni 1.5 of 3 copies: 2 + 1; O 2.1 of 3: 2 and one vacancy.
    EXPECT_EQ(TPartialOccupancy::EstimateCount(r), 3 * 3);
    EXPECT_EQ(TPartialOccupancy::TotalValence(r, {{"Fe", 2}, {"Ni", 2}, {"O", -2}}), 2);
    EXPECT_EQ(TPartialOccupancy::CheckSites(r.sites), "");
    r.sites[1].species.push_back({"N", 0.4});
    EXPECT_EQ(TPartialOccupancy::CheckSites(r.sites), "ERROR: Sum of occupancies for site 2 is larger than 1.");
}

TEST(PartialOccupancyTest, LargeCountsAreSampledWithASeed)
{
    ROccupancyRequest r = HalfGoldHalfCopper(4, 4, 4); // C(64, 32) fillings
    r.limit = 5;
    std::vector<TMainModel> first, second;
    std::string error;
    ASSERT_TRUE(TPartialOccupancy::Generate(r, CubicCell(3), first, error)) << error;
    ASSERT_TRUE(TPartialOccupancy::Generate(r, CubicCell(3), second, error));
    ASSERT_EQ(first.size(), 5u);
    std::set<std::vector<std::string>> distinct;
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_TRUE(first[i].IsSimilarTo(second[i], 0)) << "same seed, same structures";
        std::vector<std::string> elements;
        for (const RAtom& a : first[i].m_Atoms) elements.push_back(a.GetElement());
        distinct.insert(elements);
        EXPECT_EQ(first[i].GetMolFormula(), "Au32Cu32");
    }
    EXPECT_EQ(distinct.size(), 5u);
}

TEST(PartialOccupancyTest, SitesComeFromTheFileAndStructuresAreWritten)
{
    ScopedUserHome home;
    TMainModel m;
    ASSERT_TRUE(OpenFile(FixturePath("cif/cod_4003024.cif"), m)); // Sn 0.9 and In 0.0672 share a site
    const std::vector<RPartialSite> sites = TPartialOccupancy::SitesOf(m);
    ASSERT_LT(sites.size(), static_cast<size_t>(m.GetAtomCount()));
    EXPECT_EQ(TPartialOccupancy::CheckSites(sites), "");
    ROccupancyRequest r;
    r.na = 2;
    r.nb = 2;
    r.sites = sites;
    r.limit = 3;
    std::vector<TMainModel> out;
    std::string error;
    ASSERT_TRUE(TPartialOccupancy::Generate(r, m.m_Cell, out, error)) << error;
    ASSERT_FALSE(out.empty());
    const std::string folder = home.File("out");
    std::filesystem::create_directories(folder);
    for (const bool poscar : {false, true}) {
        ASSERT_TRUE(TPartialOccupancy::WriteAll(out, folder, "CsSnCl3", poscar, error)) << error;
        TMainModel back;
        ASSERT_TRUE(OpenFile(folder + (poscar ? "/CsSnCl3_1_POSCAR" : "/CsSnCl3_1.cif"), back));
        EXPECT_EQ(back.GetAtomCount(), out[0].GetAtomCount());
    }
    std::ifstream descriptors(folder + "/descriptors.txt");
    std::string header, line;
    std::getline(descriptors, header);
    std::getline(descriptors, line);
    EXPECT_EQ(header, "file\tformula\tatoms");
    EXPECT_EQ(line.substr(0, line.find('\t')), "CsSnCl3_1_POSCAR");
}

} // namespace
