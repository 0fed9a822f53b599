#pragma once

#include <csignal>
#include <filesystem>
#include <functional>
#include <thread>

// Calls act once the host is rendering: once a file in folder (a trace being
// written beside its target) has taken its first rows. So that a test
// interrupts a long request in the middle of it, however long the host took
// to start.
inline std::thread whenRendering(std::filesystem::path folder, std::function<void()> act) {
    return std::thread([folder = std::move(folder), act = std::move(act)] {
        for (int wait = 0; wait < 60000; ++wait) {
            std::error_code ec;
            for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
                std::error_code sizeError;
                if (entry.path().extension() == ".part" &&
                    std::filesystem::file_size(entry.path(), sizeError) > 4096) {
                    act();
                    return;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
}
