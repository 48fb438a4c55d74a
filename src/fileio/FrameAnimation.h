#pragma once
#include <string>
#include <vector>

// What the animation view needs beside the models of a multi-frame file.
struct RFrameAnimation {
    bool m_bLoaded = false;
    std::string m_sourceKind;          // "XYZ", "SDF", "MOL2"
    std::vector<std::string> m_labels; // one per frame, starting with its number
    int m_iCurrentFrame = -1;
    int m_iLabelColumn = 4; // SD files: 6 when the header carries an energy
};
