// Small PNG files for tests, written with SDL2_image.
#pragma once

#include <cstdint>
#include <filesystem>

#include "engine/base/color.hpp"

namespace testing_support {

// A w × h picture of one colour.
void writeSolidPng(const std::filesystem::path& file, int w, int h, eng::Color4B color);

}  // namespace testing_support
