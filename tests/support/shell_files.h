// Test helper: the small files the application's and the desktop's shell tests open: a picture
// with one line across it, and a file that is no BMP at all.
#pragma once

#include "app/rasto_doc.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace rastovec::testing {

// A white 24-bit picture of 20 x 12 pixels with one black line across row 6 (columns 3 to 16,
// counted from 1), written as a BMP file at path; returns the path.
inline std::string WriteLinePicture(const std::string& path) {
    app::CRastoDoc source;
    EXPECT_TRUE(source.m_dibImage.Create(20, 12, 24));
    for (int y = 1; y <= 12; ++y)
        for (int x = 1; x <= 20; ++x) source.m_dibImage.SetPixel(x, y, 255, 255, 255);
    for (int x = 3; x <= 16; ++x) source.m_dibImage.SetPixel(x, 6, 0, 0, 0);
    EXPECT_TRUE(source.OnSaveDocument(path));
    return path;
}

// A file that is no BMP: it opens as a document with an empty picture; returns the path.
inline std::string WriteJunkFile(const std::string& path) {
    std::ofstream(path) << "not a picture";
    return path;
}

}  // namespace rastovec::testing
