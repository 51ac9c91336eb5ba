#pragma once
// One function key's stored changes to the recording settings. Arrays are used from index 1;
// isActive(n) selects item n: 1 width, 2 height, 3 date stamp, 4 full screen, 5 camera type,
// 6 position, 7 cursor visibility, 8 cursor picture.

#include <array>
#include <string>

class ActionClass {
public:
    ActionClass();

    std::array<bool, 9> isActive{};
    std::array<bool, 5> tbool{};   // 1 date stamp, 2 full screen, 3 re-centre, 4 cursor shown
    std::array<double, 4> value{}; // 1 width, 2 height, 3 camera type
    int posX = 0;
    int posY = 0;
    std::array<std::string, 3> stringValue; // 2 cursor file name
};
