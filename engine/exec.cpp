#include "engine/exec.h"


#include <algorithm>
#include <optional>

#include "kit/menuServices.h"
#include "platform/fileOps.h"
#include "platform/launchProcess.h"
#include "platform/processNames.h"
#include "platform/programFolder.h"
#include "settings/errorMessages.h"
#include "settings/iniParse.h"
#include "settings/playerProfile.h"

namespace {

EngineLauncher& launcher() {
  static EngineLauncher l;
  return l;
}

ProcessNamesSource& namesSource() {
  static ProcessNamesSource s;
  return s;
}

// The engine the real game ships is a 32-bit Windows program; it runs under Wine, which Debian packages.
constexpr const char* wineMissing32 =
    "The engine is a 32-bit Windows program and needs wine, which is not on PATH: install the Debian packages "
    "wine and wine32 (after dpkg --add-architecture i386)";
constexpr const char* wineMissing64 =
    "The engine is a Windows program and needs wine, which is not on PATH: install the Debian package wine, "
    "or wine64 for 64-bit programs only";

// What is started for an engine file: the file itself, or wine with the file in front of the arguments.
struct EngineStart {
  std::string program;
  std::vector<std::string> args;
  std::vector<std::string> environment;
};

std::optional<EngineStart> engineStart(const std::string& file, std::vector<std::string> args, std::string& error) {
  const platform::WindowsProgram kind = platform::windowsProgram(file);
  if (kind == platform::WindowsProgram::none) return EngineStart{file, std::move(args), {}};
  std::string wine = platform::wineFor(kind);
  if (wine.empty()) {
    error = kind == platform::WindowsProgram::bits64 ? wineMissing64 : wineMissing32;
    return std::nullopt;
  }
  // Wine's sockets know no socket files, so the plug-in comes back over loopback, and only with the
  // token of this start. Both travel in the engine's environment alone, which Wine hands on to the
  // Windows program and nobody but our own user can read.
  std::string why;
  const std::optional<EngineChannel> channel = openEngineChannel(why);
  if (!channel) {
    error = "The engine's notifications would not reach the menu: " + why;
    return std::nullopt;
  }
  args.insert(args.begin(), file);
  return EngineStart{std::move(wine), std::move(args),
                     {"VARNIX_MENU_PORT=" + std::to_string(channel->port), "VARNIX_MENU_TOKEN=" + channel->token}};
}

const char* pick(int value, std::initializer_list<const char*> byValue) {
  if (value < 0 || value >= static_cast<int>(byValue.size())) return "";
  return byValue.begin()[value];
}

}  // namespace

EngineLauncher setEngineLauncher(EngineLauncher l) {
  EngineLauncher previous = std::move(launcher());
  launcher() = std::move(l);
  return previous;
}

ProcessNamesSource setProcessNamesSource(ProcessNamesSource s) {
  ProcessNamesSource previous = std::move(namesSource());
  namesSource() = std::move(s);
  return previous;
}

std::string enginePath() {
  return platform::programPath("bin/acknex.exe");
}

void engineRun(const std::string& parameters, const std::string& file) {
  // Nothing is shown to the player here: a caller waiting for the engine sees that none runs.
  if (!platform::fileExists(file)) {
    settings::errorLog(settings::err::engineNotFound143);
    return;
  }
  engineLaunch(file, parameters + engineOptions());
}

std::string singleplayerParameters(int level) {
  return "main_all.wdl -d singleplayer -d level_" + std::to_string(level);
}

std::string hostParameters(int level, std::string_view sessionName, int gamePort) {
  return "main_all.wdl -d multiplayer_server -sv -cl -d level_" + std::to_string(level) + " -sn " +
         std::string(sessionName) + " -port " + std::to_string(gamePort);
}

std::string clientParameters(int level) {
  return "main_all.wdl -d client_connect -d multiplayer_client -d level_" + std::to_string(level);
}

std::string engineOptions() {
  namespace gfx = settings::keys::gfx;
  // Without a usable settings file the readers give their defaults and the game still starts.
  const IniSession ini;
  const settings::PlayerProfile player = settings::readPlayerProfile();
  const std::string& name = player.name;
  const bool spectator = player.spectator;
  const int videoMode = settings::read(gfx::videoMode);
  const int videoDepth = settings::read(gfx::videoDepth);
  const bool windowed = settings::read(gfx::videoWindowed);
  int nexus = settings::read(gfx::nexus);
  const bool tripleBuffer = settings::read(gfx::tripleBuffering);
  const int texSize = settings::read(gfx::textureSize);
  const bool shadows32 = settings::read(gfx::shadowsRes);
  const bool highColor = settings::read(gfx::highColor);
  const bool highResLights = settings::read(gfx::highResLights);
  const int objectDetail = settings::read(gfx::objectDetail);

  // 0 is also what a missing key reads as; both give the engine its usual size.
  if (nexus == 0) nexus = 100;

  std::string o;
  o += " -nx " + std::to_string(nexus);
  // The diagnostics switch keeps its trailing blank, so two blanks stand before the next switch. Split
  // into arguments that makes no difference, but the line stays as the game has always received it.
  o += " -diag ";
  o += " -d brennwick";
  o += " -pl " + name;
  o += " -d gfx_videoMode_" + std::to_string(videoMode + 6);
  o += videoDepth != 0 ? " -d gfx_videoDepth_32" : " -d gfx_videoDepth_16";
  o += windowed ? " -d gfx_videoWindowed" : " -d gfx_videoFullscreen";
  o += tripleBuffer ? " -d gfx_videoTrippleBuffer" : " -d gfx_videoDoubleBuffer";
  o += pick(texSize, {" -d gfx_videoTexLimit128", " -d gfx_videoTexLimit256", " -d gfx_videoTexLimit512"});
  o += pick(objectDetail, {" -d gfx_objDetailLow", " -d gfx_objDetailMedium", " -d gfx_objDetailHigh"});
  o += shadows32 ? " -d gfx_videoShadowDepth32" : " -d gfx_videoShadowDepth16";
  o += highColor ? " -d gfx_videoAlphaDepth32" : " -d gfx_videoAlphaDepth16";
  if (spectator) o += " -d spectator";
  if (highResLights) o += " -d gfx_videoHighResDynLight";
  return o;
}

bool engineLaunch(const std::string& file, const std::string& parameters) {
  // The menu never reads this key; the game's scripts do.
  if (const IniSession ini; ini.opened()) settings::write(settings::keys::server::run, 0);

  std::string error;
  const std::optional<EngineStart> start = engineStart(file, platform::splitAtBlanks(parameters), error);
  const std::string& workingDir = platform::programFolder();
  // Before the start, so that the game's window, when it appears, may already come over the menu.
  engineInFront(true);
  const bool started =
      start && (launcher() ? launcher()(start->program, start->args, workingDir, error)
                           : platform::launchProcess(start->program, start->args, workingDir, start->environment, error));
  if (!started) {
    engineInFront(false);
    settings::errorLog(error);
    return false;
  }
  // The game brings its own sound; the menu's comes back with the engine's close notification.
  if (!menuFlags().noMusic) stopMusic();
  return true;
}

bool engineIsRunning() {
  const std::vector<std::string> names = namesSource() ? namesSource()() : platform::processNames();
  return std::find(names.begin(), names.end(), "acknex.exe") != names.end();
}
