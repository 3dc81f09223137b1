/*
 * Turns the kernel's stat and meminfo texts into a load percentage and an amount of available
 * memory. Load() compares a fresh reading with last_, so its result covers the time since the
 * previous successful reading, while ReadMemory() keeps no state. File access is separate from the
 * static parsing and arithmetic, and a failure is passed up as an empty optional.
 */
#include "ui/system_monitor_model.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

namespace orvando {
namespace {

std::optional<std::string> ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    // An empty file yields an empty string, not an empty optional; the parsers then find no
    // matching line and report the failure.
    text << in.rdbuf();
    return text.str();
}

// The value of "Name:   1234 kB" in bytes.
std::optional<uint64_t> MeminfoField(const std::string& text, const std::string& name) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // The colon is part of the comparison, so a longer name that merely starts with this one
        // does not match.
        if (line.compare(0, name.size() + 1, name + ":") != 0) continue;
        std::istringstream fields(line.substr(name.size() + 1));
        uint64_t kilobytes = 0;
        if (!(fields >> kilobytes)) return std::nullopt;
        std::string unit;
        fields >> unit;
        // "1234 kB" gives 1263616; a number without that unit is returned unchanged.
        return unit == "kB" ? kilobytes * 1024 : kilobytes;
    }
    return std::nullopt;
}

}  // namespace

// ReadCpu() uses folder_, so folder_ must stay declared before last_.
SystemMonitorModel::SystemMonitorModel(std::string procFolder)
    : folder_(std::move(procFolder)), last_(ReadCpu()) {}

std::optional<SystemMonitorModel::CpuTimes> SystemMonitorModel::ReadCpu() const {
    const auto text = ReadText(folder_ + "stat");
    return text ? ParseStat(*text) : std::nullopt;
}

std::optional<int> SystemMonitorModel::Load() {
    const auto now = ReadCpu();
    // A failed reading leaves last_ alone, so the next load simply covers a longer span.
    if (!now) return std::nullopt;
    std::optional<int> load;
    if (last_) load = LoadBetween(*last_, *now);
    // Stored even when LoadBetween() gave nothing, so that after counters went back the next call
    // measures from the new values.
    last_ = now;
    return load;
}

std::optional<SystemMonitorModel::Memory> SystemMonitorModel::ReadMemory() const {
    const auto text = ReadText(folder_ + "meminfo");
    return text ? ParseMeminfo(*text) : std::nullopt;
}

std::optional<SystemMonitorModel::CpuTimes> SystemMonitorModel::ParseStat(const std::string& text) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string name;
        // The exact match skips the per-processor lines such as "cpu0".
        if (!(fields >> name) || name != "cpu") continue;
        // user nice system idle iowait irq softirq steal (guest time is already in user).
        std::vector<uint64_t> values;
        uint64_t value = 0;
        while (values.size() < 8 && fields >> value)
            values.push_back(value);
        // Idle is the fourth field, so fewer than four cannot give a load.
        if (values.size() < 4) return std::nullopt;
        CpuTimes times;
        for (uint64_t v : values)
            times.total += v;
        // "cpu 10 0 10 70 10" gives a total of 100 and an idle time of 80.
        times.idle = values[3] + (values.size() > 4 ? values[4] : 0);
        return times;
    }
    return std::nullopt;
}

std::optional<SystemMonitorModel::Memory> SystemMonitorModel::ParseMeminfo(
    const std::string& text) {
    const auto total = MeminfoField(text, "MemTotal");
    if (!total || *total == 0) return std::nullopt;
    Memory memory;
    memory.total = *total;
    if (const auto available = MeminfoField(text, "MemAvailable")) {
        memory.available = *available;
    } else {
        const auto free = MeminfoField(text, "MemFree");
        if (!free) return std::nullopt;
        // MemFree is required here, while a missing Buffers or Cached field counts as zero.
        memory.available = *free + MeminfoField(text, "Buffers").value_or(0) +
                           MeminfoField(text, "Cached").value_or(0);
    }
    if (memory.available > memory.total) memory.available = memory.total;
    return memory;
}

std::optional<int> SystemMonitorModel::LoadBetween(const CpuTimes& before, const CpuTimes& after) {
    // Counters only grow; a reading that went back (a processor taken offline) says nothing.
    if (after.total <= before.total || after.idle < before.idle) return std::nullopt;
    const uint64_t total = after.total - before.total;
    const uint64_t idle = after.idle - before.idle;
    // The values are unsigned, so the subtraction below would wrap if idle had grown more than the
    // total.
    if (idle >= total) return 0;
    // A total that grew by 200 with 150 of it idle gives 50 * 100 / 200 = 25.
    return static_cast<int>((total - idle) * 100 / total);
}

int SystemMonitorModel::MemoryPercent(const Memory& memory) {
    if (memory.total == 0) return 0;
    // 128 bits: the product of any size and 100 fits.
    return static_cast<int>(static_cast<unsigned __int128>(memory.available) * 100 / memory.total);
}

std::string SystemMonitorModel::MemoryText(const Memory& memory) {
    char text[64];
    std::snprintf(text, sizeof text, "%.1f MB", double(memory.available) / 1048576.0);
    return text;
}

std::string SystemMonitorModel::LoadText(int percent) {
    return std::to_string(percent) + " %";
}

}  // namespace orvando
