/*
 * Checks the file dialog filter strings. The open filter must start with an "All supported files"
 * entry that lists *.zvb, include *.xyz and *.zvm but not *.gjf, and end with an all-files entry.
 * The save filter must list *.xyz, *.txy and *.zvm, and offer neither *.zvb nor an all-files
 * entry.
 */
#include "app/DialogFilters.h"

#include <gtest/gtest.h>

// Kinds without a reader or writer yet stay out of the dialogs.
TEST(DialogFilters, OfferWhatCanBeReadOrWritten)
{
    const QString open = OpenDialogFilter();
    EXPECT_TRUE(open.startsWith("All supported files (*.zvb ")) << open.toStdString();
    for (const char* pattern : {"*.xyz", "*.zvm"}) EXPECT_TRUE(open.contains(pattern)) << pattern;
    EXPECT_FALSE(open.contains("*.gjf")) << "no Gaussian input reader yet";
    EXPECT_TRUE(open.endsWith(";;All files (*)"));

    const QString save = SaveDialogFilter();
    for (const char* pattern : {"*.xyz", "*.txy", "*.zvm"}) EXPECT_TRUE(save.contains(pattern)) << pattern;
    EXPECT_FALSE(save.contains("*.zvb"));
    EXPECT_FALSE(save.contains("All files"));
}
