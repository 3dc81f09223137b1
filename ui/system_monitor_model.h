#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace orvando {

// What the system monitor strip shows, read from the kernel's /proc files: the processor
// load since the previous reading and the free physical memory. Plain C++ so that the
// arithmetic and the parsing can be tested without a window.
class SystemMonitorModel {
  public:
    // Jiffies of all processors from the "cpu" line of /proc/stat.
    struct CpuTimes {
        uint64_t idle = 0;   // idle + iowait
        uint64_t total = 0;  // every field
        bool operator==(const CpuTimes&) const = default;
    };
    // Physical memory in bytes from /proc/meminfo.
    struct Memory {
        uint64_t total = 0;
        uint64_t available = 0;
        bool operator==(const Memory&) const = default;
    };

    // `procFolder` holds "stat" and "meminfo" (the real "/proc/" unless a test gives another).
    // Takes the first processor reading, so that the first Load() already has a span.
    explicit SystemMonitorModel(std::string procFolder = "/proc/");

    // The load in percent (0 … 100) since the last call, or nothing when /proc/stat cannot be
    // read or no time has passed; the strip then keeps what it showed.
    std::optional<int> Load();
    // Total and available memory, or nothing when /proc/meminfo cannot be read.
    std::optional<Memory> ReadMemory() const;

    static std::optional<CpuTimes> ParseStat(const std::string& text);
    // MemAvailable where the kernel has it, else MemFree + Buffers + Cached.
    static std::optional<Memory> ParseMeminfo(const std::string& text);
    // The busy share between two readings, rounded down; nothing when no time passed.
    static std::optional<int> LoadBetween(const CpuTimes& before, const CpuTimes& after);
    // available ÷ total in whole percent, without overflow for any size.
    static int MemoryPercent(const Memory& memory);
    // "%.1f MB" of the available memory (bytes ÷ 1048576).
    static std::string MemoryText(const Memory& memory);
    // "%d %%" of a load.
    static std::string LoadText(int percent);

  private:
    std::optional<CpuTimes> ReadCpu() const;

    std::string folder_;
    std::optional<CpuTimes> last_;
};

}  // namespace orvando
