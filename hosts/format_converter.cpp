/*
 * Runs conversions through shared libraries found in one plug-in folder. A scan opens each
 * candidate, copies its directions and extensions into plain entries and lets it go; the static
 * queries each scan afresh and answer from those entries. Convert chooses a path the same way,
 * opens that library again, tells it the direction, calls Init on the calling thread and then
 * Process on a worker while the progress dialog holds the caller. During both calls the plug-in
 * reaches the host through C callbacks that forward to the poster and the ui. The library stays
 * open until the worker has been joined.
 */
#include "hosts/format_converter.h"

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <thread>

#include "core/platform/error.h"
#include "core/platform/poster.h"
#include "core/platform/job_progress.h"
#include "core/platform/ui_port.h"
#include "sdk/host_window.h"
#include "sdk/kfm_plugin.h"

namespace orvando {

namespace {

constexpr const char* kPluginFolder = "Kfm/";

// Folds only A to Z, so the result doesn't depend on the locale and the bytes of multi-byte UTF-8
// characters pass through unchanged.
std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::string ExtensionOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a folder: "/a.b/song" gives an empty string, while
    // "/a.b/Song.WAV" gives ".wav".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return Lower(path.substr(dot));
}

UiPort::Icon IconOf(int32_t icon) {
    switch (icon) {
        case HOST_ICON_INFORMATION:
            return UiPort::Icon::Information;
        case HOST_ICON_WARNING:
            return UiPort::Icon::Warning;
        default:
            return UiPort::Icon::Stop;
    }
}

// The HostWindow a plug-in gets, over the services. Its functions are called from C, so
// nothing may escape them: a failure to post is dropped and a failed dialog counts as Cancel.
class PluginWindow {
  public:
    // The plug-in gets a pointer to window_, whose context points back here, so this object must
    // stay in place for as long as the plug-in may call.
    explicit PluginWindow(const Services& services) : services_(services) {
        window_.context = this;
        window_.post = &PluginWindow::Post;
        window_.showMessage = &PluginWindow::ShowMessage;
        window_.runDialog = &PluginWindow::RunDialog;
    }
    HostWindow* Get() { return &window_; }

  private:
    static PluginWindow& Self(void* context) { return *static_cast<PluginWindow*>(context); }

    static void Post(void* context, uint32_t command, int64_t parameter) noexcept {
        PluginWindow& self = Self(context);
        if (!self.services_.poster) return;
        // The exchange stores the new percent and yields the old one in a single atomic step,
        // whichever thread reports. Starting from -1, the reports 0, 0, 1, 1 post 0 and 1. Other
        // commands aren't filtered.
        if (command == cmd::kProgress && self.lastPercent_.exchange(parameter) == parameter) return;
        try {
            self.services_.poster->Post(Target::MainWindow, command, parameter);
        } catch (...) {
        }
    }

    static void ShowMessage(void* context, const char* text, int32_t icon) noexcept {
        PluginWindow& self = Self(context);
        if (!self.services_.ui) return;
        try {
            self.services_.ui->ShowMessage(text ? text : "", IconOf(icon));
        } catch (...) {
        }
    }

    // The button texts stay the host's own: a PluginDialog has no place for them.
    static int32_t RunDialog(void* context, HostDialog* dialog) noexcept {
        PluginWindow& self = Self(context);
        if (!self.services_.ui || !dialog) return 0;
        try {
            PluginDialog request;
            request.title = dialog->title ? dialog->title : "";
            // A null field array counts as no fields, so the dialog is still run, with its title
            // alone.
            const int32_t count = dialog->fields ? dialog->fieldCount : 0;
            for (int32_t i = 0; i < count; ++i) {
                const HostDialogField& field = dialog->fields[i];
                PluginDialog::Field asked;
                // Every kind other than a check box is shown as a list.
                asked.kind = field.kind == HOST_FIELD_CHECK ? PluginDialog::Field::Kind::Check
                                                            : PluginDialog::Field::Kind::List;
                asked.label = field.label ? field.label : "";
                for (int32_t j = 0; field.items && j < field.itemCount; ++j)
                    asked.items.emplace_back(field.items[j] ? field.items[j] : "");
                asked.selected = field.selected;
                asked.checked = field.checked != 0;
                request.fields.push_back(std::move(asked));
            }
            if (!self.services_.ui->RunPluginDialog(request)) return 0;
            // Answers are copied back only after the dialog was accepted, so a cancelled one
            // leaves the plug-in's values as they were. The second bound keeps the index valid if
            // the ui returns fewer fields.
            for (int32_t i = 0; i < count && size_t(i) < request.fields.size(); ++i) {
                HostDialogField& field = dialog->fields[i];
                const PluginDialog::Field& answer = request.fields[size_t(i)];
                if (field.kind == HOST_FIELD_CHECK) {
                    field.checked = answer.checked ? 1 : 0;
                } else if (answer.selected >= 0 && answer.selected < field.itemCount) {
                    field.selected = answer.selected;
                }
            }
            return 1;
        } catch (...) {
            return 0;
        }
    }

    Services services_;
    HostWindow window_{};
    std::atomic<int64_t> lastPercent_{-1};
};

}  // namespace

bool HasExtension(const std::string& path, const std::string& extension) {
    return ExtensionOf(path) == Lower(extension);
}

FormatConverter::FormatConverter(const Services& services, JobProgress& dialog)
    : services_(services), dialog_(dialog) {}

FormatConverter::~FormatConverter() = default;

std::vector<FormatConverter::PluginEntry> FormatConverter::ScanPlugins(const Folders& folders) {
    std::vector<PluginEntry> plugins;
    std::error_code error;
    std::filesystem::directory_iterator entries(folders.InProgram(kPluginFolder), error);
    // A folder that is missing or can't be read means no plug-ins, not an error.
    if (error) return plugins;
    for (const std::filesystem::directory_entry& entry : entries) {
        // Ordinary files, or links to them; folders and the rest are no plug-ins.
        if (!entry.is_regular_file(error)) continue;
        const std::string path = entry.path().string();
        if (!HasExtension(path, ".kfm")) continue;
        Library library;
        if (!library.Open(path)) continue;
        const auto getKfmData = library.Function<GetKfmDataFunction>("GetKfmData");
        const auto getKfmDataFor = library.Function<GetKfmDataForFunction>("GetKfmDataFor");
        const auto takesAnyDepth = library.Function<KfmTakesAnyDepthFunction>("KfmTakesAnyDepth");
        // The export is optional; without it the plug-in counts as not taking any depth.
        const bool anyDepth = takesAnyDepth && takesAnyDepth() != 0;
        // Copies what it needs out of the plug-in's record, since the entry outlives the loaded
        // library. The length is bounded by the array's size, so a list that fills the array
        // without a terminating zero is still read correctly.
        const auto add = [&](const KfmData* data) {
            if (!data) return;
            plugins.push_back(
                {path, data->decodes != 0,
                 ExtensionEntries(std::string(data->extensions,
                                              strnlen(data->extensions, sizeof data->extensions))),
                 anyDepth});
        };
        if (getKfmDataFor) {
            // Both ways: one entry per direction, decoding first.
            add(getKfmDataFor(1));
            // The first answer is already copied, so a plug-in may reuse one record for both
            // calls.
            add(getKfmDataFor(0));
        } else if (getKfmData) {
            add(getKfmData());
        }
    }
    return plugins;
}

std::vector<std::string> FormatConverter::ExtensionEntries(const std::string& list) {
    std::vector<std::string> entries;
    std::string entry;
    // The appended space ends the last entry: "MP3 mp2" becomes "mp3 mp2 ", which yields "mp3" at
    // the first space and "mp2" at the added one. Runs of separators yield no empty entries.
    for (const char c : Lower(list) + ' ') {
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            entry += c;
        } else if (!entry.empty()) {
            entries.push_back(entry);
            entry.clear();
        }
    }
    return entries;
}

namespace {

// `extension` with one leading dot stripped, lower-cased.
std::string Wanted(const std::string& extension) {
    std::string wanted = Lower(extension);
    // Entries hold only letters and digits, so a dot left in place would never match.
    if (!wanted.empty() && wanted.front() == '.') wanted.erase(0, 1);
    return wanted;
}

bool Lists(const std::vector<std::string>& entries, const std::string& wanted) {
    return !wanted.empty() && std::find(entries.begin(), entries.end(), wanted) != entries.end();
}

}  // namespace

std::string FormatConverter::FindPlugin(const Folders& folders, const std::string& extension,
                                        Direction direction) {
    const std::string wanted = Wanted(extension);
    for (const PluginEntry& plugin : ScanPlugins(folders))
        if (plugin.decodes == (direction == Direction::Decode) && Lists(plugin.extensions, wanted))
            return plugin.path;
    return {};
}

bool FormatConverter::Converts(const Folders& folders, const std::string& extension) {
    const std::string wanted = Wanted(extension);
    // Answered before any scan, so it holds even with an empty folder; Convert then fails at
    // FindPlugin instead.
    if (wanted == "mp3") return true;
    for (const PluginEntry& plugin : ScanPlugins(folders))
        if (Lists(plugin.extensions, wanted)) return true;
    return false;
}

std::vector<std::string> FormatConverter::Extensions(const Folders& folders, Direction direction) {
    std::vector<std::string> extensions;
    for (const PluginEntry& plugin : ScanPlugins(folders)) {
        if (plugin.decodes != (direction == Direction::Decode)) continue;
        // The first occurrence fixes the position: the lists "ogg flac" and "flac wav mp2" give
        // ogg, flac, mp2.
        for (const std::string& extension : plugin.extensions)
            if (extension != "wav" && !Lists(extensions, extension))
                extensions.push_back(extension);
    }
    return extensions;
}

bool FormatConverter::TakesAnyDepth(const Folders& folders, const std::string& target) {
    const std::string wanted = Wanted(ExtensionOf(target));
    // Takes the first encoding match in scan order, as FindPlugin does, so the answer describes
    // the plug-in Convert would pick.
    for (const PluginEntry& plugin : ScanPlugins(folders))
        if (!plugin.decodes && Lists(plugin.extensions, wanted)) return plugin.anyDepth;
    return false;
}

ConvertOutcome FormatConverter::Convert(const std::string& input, const std::string& output,
                                        Direction direction) {
    const std::string extension = ExtensionOf(direction == Direction::Decode ? input : output);
    // MP3, and whatever else a plug-in in the folder declares in either direction.
    if (extension.empty() || !Converts(services_.folders, extension))
        throw OrvandoError("変換できません。");
    // Converts ignores direction, so an extension that is only decoded passes the check above and
    // ends here when encoding.
    const std::string path = FindPlugin(services_.folders, extension, direction);
    if (path.empty()) throw OrvandoError("Kfmがみつかりません。");
    if (!library_.Open(path)) throw OrvandoError("Kfmがロードできません。");
    const auto getKfmData = library_.Function<GetKfmDataFunction>("GetKfmData");
    const auto init = library_.Function<KfmInitFunction>("Init");
    const auto process = library_.Function<KfmProcessFunction>("Process");
    // GetKfmData is required even of a plug-in that also exports GetKfmDataFor.
    if (!getKfmData || !init || !process) {
        library_.Close();
        throw OrvandoError("Kfmが壊れている可能性があります。");
    }
    // A plug-in that goes both ways is told the direction of this conversion.
    if (const auto getKfmDataFor = library_.Function<GetKfmDataForFunction>("GetKfmDataFor"))
        getKfmDataFor(direction == Direction::Decode ? 1 : 0);
    else
        getKfmData();

    // The plug-in's own handle: the one dlopen gave library_, asked for again without
    // loading anything, and given back at once (library_ keeps it loaded).
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (module) ::dlclose(module);
    PluginWindow window(services_);
    // The record's paths point into these copies, which outlive Process.
    const std::string outputPath = output;
    const std::string inputPath = input;
    KfmInit record{module, window.Get(), outputPath.c_str(), inputPath.c_str()};
    // Init may already use the window, for instance to run its settings dialog. Zero means it
    // refused, and no worker is started.
    if (init(&record) == 0) {
        library_.Close();
        return ConvertOutcome::Refused;
    }

    dialog_.DisallowCancelOnce();
    std::atomic<bool> abandoned{false};
    // Set before the thread starts; set later, it could overwrite the worker's final 0 and the
    // wait below would never end.
    running_ = 1;
    std::thread worker([&] {
        process();
        // Process may finish before the dialog is up. A close message posted that early could find
        // no dialog to close, so the worker waits for the dialog or for abandonment.
        while (!dialog_.IsUp() && !abandoned)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!abandoned) services_.poster->Post(Target::JobProgress, cmd::kCloseProgress, 0);
        running_ = 0;
    });
    try {
        // Blocks in the dialog's modal loop; the worker's close message is what ends it after
        // Process.
        services_.ui->RunProgress(dialog_);
    } catch (...) {
        // No dialog came up to be closed: let the worker finish and stop there.
        abandoned = true;
        // Joined before closing because Process runs code inside the library, and the worker uses
        // locals of this function by reference.
        worker.join();
        library_.Close();
        throw;
    }
    services_.poster->Post(Target::MainWindow, cmd::kJobFinished, 0);
    while (running_.load() != 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // running_ reaches 0 just before the thread ends, so the join is still needed: destroying a
    // joinable std::thread terminates the program.
    worker.join();
    library_.Close();
    return ConvertOutcome::Ran;
}

}  // namespace orvando
