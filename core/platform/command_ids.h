#pragma once

#include <cstdint>

// Every command id of the program is named here, once: the menus' commands (cmdid) and the
// private commands posted between threads and windows (cmd).

namespace orvando::cmd {
inline constexpr uint32_t kPlayTick = 108;
inline constexpr uint32_t kDragTick = 134;
inline constexpr uint32_t kMonitorTick = 114;
// The recorder's capture thread to the recording window: show the elapsed time (and stop at
// the limit); feed the meters with the last buffer.
inline constexpr uint32_t kRecordTime = 116;
inline constexpr uint32_t kRecordMeters = 117;
inline constexpr uint32_t kFormatStatus = 138;
inline constexpr uint32_t kJobFinished = 140;
inline constexpr uint32_t kClipReport = 145;
inline constexpr uint32_t kLoopPlaySelection = 156;
inline constexpr uint32_t kStopPlay = 157;
inline constexpr uint32_t kProgress = 158;
inline constexpr uint32_t kCancelJob = 161;
inline constexpr uint32_t kDrawSettingsChanged = 163;
inline constexpr uint32_t kWaveChanged = 164;
// A new document or a freshly loaded file: the view starts over at the left edge.
inline constexpr uint32_t kInitialUpdate = 165;
// The play-state indicator: 0 playing, 1 stopped, 3 loop playing, 255 no file (param).
inline constexpr uint32_t kPlayState = 166;
inline constexpr uint32_t kCloseProgress = 1009;
}  // namespace orvando::cmd

namespace orvando::cmdid {

// The document's commands, by the ids the menus use.
inline constexpr uint32_t kNew = 57600;
inline constexpr uint32_t kOpen = 57601;
inline constexpr uint32_t kSave = 57603;
inline constexpr uint32_t kSaveAs = 57604;
inline constexpr uint32_t kExit = 57665;
inline constexpr uint32_t kSaveAndClose = 32800;
inline constexpr uint32_t kSeparateChannels = 32893;
inline constexpr uint32_t kSetOutFormat = 33014;
inline constexpr uint32_t kUndo = 32803;
inline constexpr uint32_t kRedo = 33035;
inline constexpr uint32_t kCut = 32930;
inline constexpr uint32_t kCopy = 32928;
inline constexpr uint32_t kPaste = 32929;
inline constexpr uint32_t kDelete = 32829;
inline constexpr uint32_t kTrim = 32941;
inline constexpr uint32_t kMix = 32942;
inline constexpr uint32_t kRealMix = 32943;
inline constexpr uint32_t kCrossFade = 32944;
inline constexpr uint32_t kReverse = 32958;
inline constexpr uint32_t kConnectBefore = 32946;
inline constexpr uint32_t kConnectAfter = 32947;
inline constexpr uint32_t kInsertSilence = 32806;
inline constexpr uint32_t kSilence = 32937;
inline constexpr uint32_t kBothEndsSilenceInsert = 32936;
inline constexpr uint32_t kBothEndsSilenceDelete = 32895;
inline constexpr uint32_t kEditFromOutFile = 32949;
inline constexpr uint32_t kCutToFile = 33021;
inline constexpr uint32_t kCopyToFile = 32950;
inline constexpr uint32_t kDivideByMark = 33031;
inline constexpr uint32_t kDcAdjust = 32890;
inline constexpr uint32_t kSampleRateConvert = 33020;
inline constexpr uint32_t kFadeIn = 32821;
inline constexpr uint32_t kFadeOut = 32823;
inline constexpr uint32_t kRealFade = 32820;
inline constexpr uint32_t kNormalize = 32779;
inline constexpr uint32_t kAutoMaximize = 32798;
inline constexpr uint32_t kReDraw = 32991;
inline constexpr uint32_t kRecord = 32886;
inline constexpr uint32_t kCustomize = 33043;
inline constexpr uint32_t kSetting = 32777;
// The open dialog's recent folders, most recent first.
inline constexpr uint32_t kFirstRecentFolder = 57632;
inline constexpr uint32_t kLastRecentFolder = 57641;

// The effect table's rows: each runs its plug-in file (rows in effects/effect_rows.h).
inline constexpr uint32_t kVolume = 32778;
inline constexpr uint32_t kRmsCompressor = 32883;
inline constexpr uint32_t kNoiseGate = 32859;
inline constexpr uint32_t kPeakCompressor = 32787;
inline constexpr uint32_t kSurround = 32774;
inline constexpr uint32_t kChorus = 32881;
inline constexpr uint32_t kSpaceEq = 32901;
inline constexpr uint32_t kChDelayAndPan = 32841;
inline constexpr uint32_t kNormalDelay = 32843;
inline constexpr uint32_t kSimpleReverb = 32846;
inline constexpr uint32_t kSimpleReverb2 = 32854;
inline constexpr uint32_t kSimpleReverb3 = 32976;
inline constexpr uint32_t kThreeBandEq = 32874;
inline constexpr uint32_t kMasteringProcess = 32882;
inline constexpr uint32_t kDynamicLag = 32891;
inline constexpr uint32_t kEmphasis = 32793;
inline constexpr uint32_t kEnhancer = 32830;
inline constexpr uint32_t kOnePointEq = 32832;
inline constexpr uint32_t kGraphicEq = 32833;
inline constexpr uint32_t kParagraphicEq = 32835;
inline constexpr uint32_t kBooster = 32836;
inline constexpr uint32_t kDynamicLpf = 32844;
inline constexpr uint32_t kIirFilter = 32848;
inline constexpr uint32_t kNoiseSuppressor = 32852;
inline constexpr uint32_t kFirFilter = 32786;
inline constexpr uint32_t kVibrato = 32847;
inline constexpr uint32_t kDistortion = 32849;
inline constexpr uint32_t kSpPhaser = 32855;
inline constexpr uint32_t kOctaver = 32862;
inline constexpr uint32_t kTremolo = 32871;
// Rows without a menu item, named by their files.
inline constexpr uint32_t kFx16 = 32959;
inline constexpr uint32_t kFx17 = 32957;
inline constexpr uint32_t kFx28 = 32837;
// The program's own effect plug-ins have no row in the fixed table, so their commands live in
// a block of their own: every other command id lies in 32768 … 33100 (menu commands) or
// 57344 … 57700 (framework and skin commands), and 40000 … 40999 is clear of both. Plug-ins
// found in Kfx/ take the rest of the block (EffectTable).
inline constexpr uint32_t kBandlimit = 40001;
inline constexpr uint32_t kCompressor = 40002;
inline constexpr uint32_t kOverpress = 40003;

// The analysis rows: each runs its analysis plug-in.
inline constexpr uint32_t kAverageForAutoMaximize = 32975;
inline constexpr uint32_t kMaxLevel = 32974;  // no menu item
inline constexpr uint32_t kAverage = 32796;   // "&Average..." and "&Range Average..."

// The application's commands.
inline constexpr uint32_t kLatestFile = 57616;
inline constexpr uint32_t kAbout = 57664;

// The player's commands.
inline constexpr uint32_t kPlay = 32792;
inline constexpr uint32_t kStop = 32838;
inline constexpr uint32_t kPlayAll = 32839;
inline constexpr uint32_t kPlayLoop = 32923;
inline constexpr uint32_t kPlayRegion = 33049;
inline constexpr uint32_t kTakePlayRegion = 33007;

// The waveform view's commands.
inline constexpr uint32_t kZoomIn = 32906;
inline constexpr uint32_t kZoomOut = 32908;
inline constexpr uint32_t kZoomSelection = 32909;
inline constexpr uint32_t kZoomMax = 32910;
inline constexpr uint32_t kZoomMin = 32911;
inline constexpr uint32_t kZoomNormal = 32913;
inline constexpr uint32_t kMoveFirst = 32961;
inline constexpr uint32_t kMoveLast = 32962;
inline constexpr uint32_t kMoveLeftSelection = 32963;
inline constexpr uint32_t kMoveRightSelection = 32964;
inline constexpr uint32_t kSelectAll = 32912;
inline constexpr uint32_t kReleaseSelection = 32960;
inline constexpr uint32_t kInitializeSelection = 32971;
inline constexpr uint32_t kSelectionLock = 33045;
inline constexpr uint32_t kSetSelection = 32926;
inline constexpr uint32_t kSnapLeft = 32953;
inline constexpr uint32_t kSnapBoth = 32951;
inline constexpr uint32_t kSnapRight = 32952;
inline constexpr uint32_t kAutoTrace = 32858;
inline constexpr uint32_t kEditMenuAtPointer = 33050;
inline constexpr uint32_t kUseVisual = 33009;
inline constexpr uint32_t kAddMark = 33024;
inline constexpr uint32_t kAddMarkForSelection = 33025;
inline constexpr uint32_t kAddMarkForPlayPos = 33032;
inline constexpr uint32_t kDeleteMark = 33026;
inline constexpr uint32_t kDeleteAllMarks = 33027;
inline constexpr uint32_t kZeroCrossByMark = 33038;
inline constexpr uint32_t kQuantizeMarks = 33040;

// The main window's own commands.
inline constexpr uint32_t kHelp = 57670;
inline constexpr uint32_t kReadMe = 32875;
inline constexpr uint32_t kHomePage = 32889;
inline constexpr uint32_t kPartnerSite = 32851;
inline constexpr uint32_t kMakerPage = 32955;
inline constexpr uint32_t kFaultReport = 33052;
inline constexpr uint32_t kQuestionnaire = 33034;
inline constexpr uint32_t kMultimedia = 32887;
inline constexpr uint32_t kVolumeControl = 33013;
inline constexpr uint32_t kQuillet = 32808;
inline constexpr uint32_t kSystemMonitor = 32919;
// The visual window's pop-up menu: its plug-ins (the first and up to nine more after it),
// and Customize.
inline constexpr uint32_t kFirstVisualPlugin = 57356;
inline constexpr uint32_t kVisualCustomize = 33011;
// The recording window's pop-up menu: its skins (the first and up to nine more after it),
// the skin browser, monitor thru, the visual, and the timer's dialog.
inline constexpr uint32_t kFirstRecSkin = 57346;
inline constexpr uint32_t kLastRecSkin = 57355;
inline constexpr uint32_t kEtcSkin = 32980;
inline constexpr uint32_t kMonitorThru = 33010;
inline constexpr uint32_t kMonitorVisual = 33012;
inline constexpr uint32_t kRecOption = 33023;
// The level meters.
inline constexpr uint32_t kChangeMeterRange = 32885;
inline constexpr uint32_t kResetMeters = 32925;
// Two keys that nothing handles.
inline constexpr uint32_t kSpareCtrlP = 32879;
inline constexpr uint32_t kSpareShiftR = 32831;
}  // namespace orvando::cmdid
