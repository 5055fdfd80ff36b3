// The JNI glue of the Android host: the native methods of com.bellhop.game.NativeBridge (see
// docs/jni.md and docs/android.md). The thread that calls nativeStart becomes the game's main
// thread (on the phone the GL thread): it alone may step and draw, hand over the GL surface and
// touches, go to the background and back, stop, read settings and make the game send;
// nativePostMessage and nativeContextAttributes may come from any thread.
// Nothing thrown here reaches Java, and a Java exception raised by the host's listener is
// reported and cleared before the game goes on.
#include <SDL2/SDL.h>
#include <jni.h>

#include <atomic>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <thread>
#include <utility>

#include "app/Application.hpp"
#include "core/HostBridge.hpp"
#include "engine/base/log.hpp"
#include "engine/base/text_excerpt.hpp"
#include "engine/platform/engine.hpp"
#include "engine/render/renderer.hpp"
#include "phone_surface.hpp"
#include "touch_input.hpp"
#include "utf.hpp"

#ifdef __ANDROID__
#include <android/log.h>
#endif

namespace {

using bellhop::jni::utf16ToUtf8;
using bellhop::jni::utf8ToUtf16;

constexpr const char* kBridgeClass = "com/bellhop/game/NativeBridge";

JavaVM* g_vm = nullptr;
jclass g_bridgeClass = nullptr;       // a global reference, made in JNI_OnLoad
jmethodID g_onGameMessage = nullptr;  // static void onGameMessage(String)

// One running game. The engine is declared first so that it outlives the application.
struct Game {
  explicit Game(std::filesystem::path settingsFile)
      : engine(eng::Engine::Options{std::move(settingsFile)}) {}
  eng::Engine engine;
  Application app;
  bellhop::jni::PhoneSurface surface{engine};
  std::thread::id mainThread = std::this_thread::get_id();
  // Set while the game is launching, stepping or sending for the test hook: a listener that
  // calls back into nativeStep, nativeStop or the background entries then is refused instead of
  // re-entering the frame (or destroying the game under it).
  bool busy = false;
  // Between nativeEnterBackground and nativeEnterForeground; makes a second call of either a
  // no-op, so the sound is paused and resumed once.
  bool background = false;
};

// Set and cleared under the unique lock by nativeStart and nativeStop (the main thread); read
// under the shared lock by every entry point, on any thread.
std::shared_mutex g_gameMutex;
std::unique_ptr<Game> g_game;
// Taken by the one nativeStart that may create the game, from its first check to nativeStop,
// so two threads starting at once cannot both make an engine.
std::atomic<bool> g_claimed{false};

// Marks the game busy for a scope; nests (the previous state comes back at the end).
class BusyScope {
 public:
  explicit BusyScope(Game& game) : game_(game), was_(game.busy) { game_.busy = true; }
  ~BusyScope() { game_.busy = was_; }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  Game& game_;
  bool was_;
};

// Runs `body`; anything it throws is logged and `fallback` returned instead.
template <typename Result, typename Body>
Result guarded(const char* entry, Result fallback, Body&& body) {
  try {
    return body();
  } catch (const std::exception& e) {
    eng::log("bellhop_jni: %s failed: %s", entry, e.what());
  } catch (...) {
    eng::log("bellhop_jni: %s failed: unknown native exception", entry);
  }
  return fallback;
}

template <typename Body>
void guardedVoid(const char* entry, Body&& body) {
  guarded(entry, 0, [&] {
    body();
    return 0;
  });
}

// A Java string as UTF-8. Null is taken as "" (with a log line).
std::string utf8From(JNIEnv* env, jstring text, const char* entry, const char* what) {
  if (!text) {
    eng::log("bellhop_jni: %s: %s is null; taken as \"\"", entry, what);
    return {};
  }
  const jsize length = env->GetStringLength(text);
  std::u16string units(static_cast<std::size_t>(length), u'\0');
  env->GetStringRegion(text, 0, length, reinterpret_cast<jchar*>(units.data()));
  if (env->ExceptionCheck()) {  // cannot happen for the whole string; never leave one pending
    env->ExceptionClear();
    eng::log("bellhop_jni: %s: %s could not be read; taken as \"\"", entry, what);
    return {};
  }
  return utf16ToUtf8(units);
}

// The game's sender: hands one message to NativeBridge.onGameMessage on the calling thread (the
// main thread). The local reference is deleted at once, so any number of messages sent within
// one native call (one nativeStep) keeps the local reference table as it was.
void sendToJava(const std::string& json) {
  JNIEnv* env = nullptr;
  if (!g_vm || g_vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK || !env) {
    eng::log("bellhop_jni: a message was sent from a thread Java does not know; dropped: %s",
             eng::excerpt(json).c_str());
    return;
  }
  const std::u16string units = utf8ToUtf16(json);
  jstring text = env->NewString(reinterpret_cast<const jchar*>(units.data()),
                                static_cast<jsize>(units.size()));
  if (!text) {
    env->ExceptionClear();
    eng::log("bellhop_jni: no memory for a message to the host; dropped: %s", eng::excerpt(json).c_str());
    return;
  }
  env->CallStaticVoidMethod(g_bridgeClass, g_onGameMessage, text);
  if (env->ExceptionCheck()) {
    eng::log("bellhop_jni: the host's onGameMessage threw; the game goes on (message: %s)",
             eng::excerpt(json).c_str());
    env->ExceptionDescribe();  // prints the Java stack trace, and clears the exception
    env->ExceptionClear();
  }
  env->DeleteLocalRef(text);
}

// The running game when the caller is its main thread; otherwise null, with a log line. Only
// the main thread destroys the game, so the pointer stays good for the rest of the call.
Game* gameOnMainThread(const char* entry) {
  std::shared_lock lock(g_gameMutex);
  if (!g_game) {
    eng::log("bellhop_jni: %s: the game is not running; refused", entry);
    return nullptr;
  }
  if (std::this_thread::get_id() != g_game->mainThread) {
    eng::log("bellhop_jni: %s: called from a thread that is not the game's main thread; refused",
             entry);
    return nullptr;
  }
  return g_game.get();
}

// True, with a log line, when the game is busy: the entries that would re-enter the frame or pull
// the game from under it are refused from inside the host's listener.
bool refusedWhileBusy(const Game& game, const char* entry) {
  if (!game.busy) return false;
  eng::log("bellhop_jni: %s: called while the game is busy (from the host's listener?); refused",
           entry);
  return true;
}

// ---- the native methods ----

jboolean JNICALL nativeStart(JNIEnv* env, jclass, jstring settingsFile, jstring assetRoot,
                             jint frameWidth, jint frameHeight) {
  return guarded("nativeStart", jboolean(JNI_FALSE), [&]() -> jboolean {
    if (g_claimed.exchange(true)) {
      eng::log("bellhop_jni: nativeStart: the game is already running; refused");
      return JNI_FALSE;
    }
    try {
      if (frameWidth <= 0 || frameHeight <= 0) {
        eng::log("bellhop_jni: nativeStart: frame %dx%d is not a size; refused", int(frameWidth),
                 int(frameHeight));
        g_claimed = false;
        return JNI_FALSE;
      }
      const std::filesystem::path settings =
          utf8From(env, settingsFile, "nativeStart", "settingsFile");
      const std::string assets = utf8From(env, assetRoot, "nativeStart", "assetRoot");

      auto game = std::make_unique<Game>(settings);
      eng::Engine& engine = game->engine;
      engine.files().setResourceRoot(assets);
      // Photos and other files the game writes go to a folder beside the settings file.
      if (settings.has_parent_path())
        engine.files().setWritablePath(settings.parent_path() / "files");
      engine.view().open("host");  // the host made the view, so the launch keeps it
      engine.view().setFrameSize({float(frameWidth), float(frameHeight)});
      engine.host().setSender(sendToJava);

      // Published before the launch: the launch sends to the host, whose listener may post back.
      Game* running = game.get();
      {
        std::unique_lock lock(g_gameMutex);
        g_game = std::move(game);
      }
      BusyScope busy(*running);
      running->app.applicationDidFinishLaunching();
    } catch (...) {
      std::unique_ptr<Game> failed;
      {
        std::unique_lock lock(g_gameMutex);
        failed = std::move(g_game);
      }
      failed.reset();
      g_claimed = false;
      throw;
    }
    eng::log("bellhop_jni: game started (frame %dx%d)", int(frameWidth), int(frameHeight));
    return JNI_TRUE;
  });
}

void JNICALL nativePostMessage(JNIEnv* env, jclass, jstring json) {
  guardedVoid("nativePostMessage", [&] {
    std::string text = utf8From(env, json, "nativePostMessage", "the message");
    std::shared_lock lock(g_gameMutex);
    if (!g_game) {
      eng::log("bellhop_jni: nativePostMessage: the game is not running; dropped: %s",
               eng::excerpt(text).c_str());
      return;
    }
    g_game->engine.host().post(std::move(text));
  });
}

void JNICALL nativeStep(JNIEnv*, jclass, jint frames) {
  guardedVoid("nativeStep", [&] {
    Game* game = gameOnMainThread("nativeStep");
    if (!game || refusedWhileBusy(*game, "nativeStep")) return;
    if (frames < 0) {
      eng::log("bellhop_jni: nativeStep: %d frames; refused", int(frames));
      return;
    }
    BusyScope busy(*game);
    game->surface.step(frames);
  });
}

// Any thread, before or without a game: what the Java side's EGL config chooser asks for.
jintArray JNICALL nativeContextAttributes(JNIEnv* env, jclass) {
  return guarded("nativeContextAttributes", jintArray(nullptr), [&]() -> jintArray {
    const ContextAttributes a = Application::contextAttributes();
    const jint values[] = {a.red, a.green, a.blue, a.alpha, a.depth, a.stencil};
    jintArray out = env->NewIntArray(6);
    if (!out) return nullptr;  // OutOfMemoryError stays pending for the caller
    env->SetIntArrayRegion(out, 0, 6, values);
    return out;
  });
}

jboolean JNICALL nativeSurfaceCreated(JNIEnv*, jclass) {
  return guarded("nativeSurfaceCreated", jboolean(JNI_FALSE), [&]() -> jboolean {
    Game* game = gameOnMainThread("nativeSurfaceCreated");
    if (!game || refusedWhileBusy(*game, "nativeSurfaceCreated")) return JNI_FALSE;
    return game->surface.created() ? JNI_TRUE : JNI_FALSE;
  });
}

void JNICALL nativeSurfaceChanged(JNIEnv*, jclass, jint width, jint height) {
  guardedVoid("nativeSurfaceChanged", [&] {
    Game* game = gameOnMainThread("nativeSurfaceChanged");
    if (!game || refusedWhileBusy(*game, "nativeSurfaceChanged")) return;
    game->surface.changed(width, height);
  });
}

void JNICALL nativeTouch(JNIEnv*, jclass, jint action, jfloat x, jfloat y) {
  guardedVoid("nativeTouch", [&] {
    Game* game = gameOnMainThread("nativeTouch");
    if (!game || refusedWhileBusy(*game, "nativeTouch")) return;
    BusyScope busy(*game);  // a touch may make the game send
    bellhop::jni::deliverTouch(game->engine, action, x, y);
  });
}

void JNICALL nativeBackKey(JNIEnv*, jclass) {
  guardedVoid("nativeBackKey", [&] {
    Game* game = gameOnMainThread("nativeBackKey");
    if (!game || refusedWhileBusy(*game, "nativeBackKey")) return;
    BusyScope busy(*game);
    game->engine.events().dispatchKey(eng::KeyCode::Back, true);
  });
}

// Test hook: where the first node of that path is drawn, {x, y} in surface pixels; null when
// there is none.
jfloatArray JNICALL nativeLocate(JNIEnv* env, jclass, jstring path) {
  return guarded("nativeLocate", jfloatArray(nullptr), [&]() -> jfloatArray {
    Game* game = gameOnMainThread("nativeLocate");
    if (!game) return nullptr;
    const auto at = bellhop::jni::locateNode(game->engine, utf8From(env, path, "nativeLocate", "path"));
    if (!at) return nullptr;
    const jfloat values[] = {at->x, at->y};
    jfloatArray out = env->NewFloatArray(2);
    if (out) env->SetFloatArrayRegion(out, 0, 2, values);
    return out;
  });
}

// Test hook: the moment on stage drawn by the headless rasteriser at the view's frame size, as
// RGBA bytes, top row first; null when it cannot be drawn.
jbyteArray JNICALL nativeHeadlessFrame(JNIEnv* env, jclass) {
  return guarded("nativeHeadlessFrame", jbyteArray(nullptr), [&]() -> jbyteArray {
    Game* game = gameOnMainThread("nativeHeadlessFrame");
    if (!game) return nullptr;
    eng::Engine& engine = game->engine;
    const eng::Size frame = engine.view().frameSize();
    auto headless = eng::Renderer::createHeadless(static_cast<int>(frame.width), static_cast<int>(frame.height));
    if (!headless) return nullptr;
    headless->drawFrame(engine.director(), engine.view());
    SDL_Surface* pixels = headless->readPixels();
    if (!pixels) return nullptr;
    const int row = pixels->w * 4;
    jbyteArray out = env->NewByteArray(row * pixels->h);
    for (int y = 0; out && y < pixels->h; ++y)
      env->SetByteArrayRegion(out, y * row, row,
                              reinterpret_cast<const jbyte*>(static_cast<const char*>(pixels->pixels) + y * pixels->pitch));
    SDL_FreeSurface(pixels);
    return out;
  });
}

// As the desktop host does it: the application's own step stops the frame loop (and syncs the
// settings), and the sound is paused here, since on the phone the platform does that.
void JNICALL nativeEnterBackground(JNIEnv*, jclass) {
  guardedVoid("nativeEnterBackground", [&] {
    Game* game = gameOnMainThread("nativeEnterBackground");
    if (!game || refusedWhileBusy(*game, "nativeEnterBackground") || game->background) return;
    game->background = true;
    game->app.applicationDidEnterBackground();
    game->engine.audio().pauseAll();
    eng::log("bellhop_jni: the game went to the background");
  });
}

void JNICALL nativeEnterForeground(JNIEnv*, jclass) {
  guardedVoid("nativeEnterForeground", [&] {
    Game* game = gameOnMainThread("nativeEnterForeground");
    if (!game || refusedWhileBusy(*game, "nativeEnterForeground") || !game->background) return;
    game->background = false;
    game->app.applicationWillEnterForeground();
    game->engine.audio().resumeAll();
    eng::log("bellhop_jni: the game came back to the foreground");
  });
}

void JNICALL nativeSendFromGame(JNIEnv* env, jclass, jstring name, jstring paramKey,
                                jstring paramValue) {
  guardedVoid("nativeSendFromGame", [&] {
    Game* game = gameOnMainThread("nativeSendFromGame");
    if (!game) return;
    const std::string method = utf8From(env, name, "nativeSendFromGame", "name");
    BusyScope busy(*game);  // it may also come from the listener, during a frame
    // No key: the message goes as the game sends its parameterless ones ("savePhoto").
    if (!paramKey) {
      HostBridge::sendMessage(method);
      return;
    }
    HostBridge::Params params{{utf8From(env, paramKey, "nativeSendFromGame", "paramKey"),
                               utf8From(env, paramValue, "nativeSendFromGame", "paramValue")}};
    HostBridge::sendMessageWithParams(method, params);
  });
}

jboolean JNICALL nativeGetBool(JNIEnv* env, jclass, jstring key, jboolean fallback) {
  return guarded("nativeGetBool", fallback, [&]() -> jboolean {
    Game* game = gameOnMainThread("nativeGetBool");
    if (!game) return fallback;
    const std::string name = utf8From(env, key, "nativeGetBool", "key");
    return game->engine.settings().getBool(name, fallback == JNI_TRUE) ? JNI_TRUE : JNI_FALSE;
  });
}

jint JNICALL nativeGetInt(JNIEnv* env, jclass, jstring key, jint fallback) {
  return guarded("nativeGetInt", fallback, [&]() -> jint {
    Game* game = gameOnMainThread("nativeGetInt");
    if (!game) return fallback;
    const std::string name = utf8From(env, key, "nativeGetInt", "key");
    return game->engine.settings().getInt(name, fallback);
  });
}

jlong JNICALL nativeGetFrameCount(JNIEnv*, jclass) {
  return guarded("nativeGetFrameCount", jlong(-1), [&]() -> jlong {
    Game* game = gameOnMainThread("nativeGetFrameCount");
    if (!game) return -1;
    return static_cast<jlong>(game->engine.director().frameCount());
  });
}

void JNICALL nativeStop(JNIEnv*, jclass) {
  guardedVoid("nativeStop", [&] {
    Game* game = gameOnMainThread("nativeStop");
    if (!game || refusedWhileBusy(*game, "nativeStop")) return;
    std::unique_ptr<Game> stopping;
    {
      std::unique_lock lock(g_gameMutex);
      stopping = std::move(g_game);
    }
    // Outside the lock: the teardown may still send, and the listener may post (dropped now).
    stopping.reset();  // the engine syncs the settings to disk
    g_claimed = false;
    eng::log("bellhop_jni: game stopped");
  });
}

const JNINativeMethod kMethods[] = {
    {const_cast<char*>("nativeStart"),
     const_cast<char*>("(Ljava/lang/String;Ljava/lang/String;II)Z"),
     reinterpret_cast<void*>(nativeStart)},
    {const_cast<char*>("nativePostMessage"), const_cast<char*>("(Ljava/lang/String;)V"),
     reinterpret_cast<void*>(nativePostMessage)},
    {const_cast<char*>("nativeStep"), const_cast<char*>("(I)V"),
     reinterpret_cast<void*>(nativeStep)},
    {const_cast<char*>("nativeEnterBackground"), const_cast<char*>("()V"),
     reinterpret_cast<void*>(nativeEnterBackground)},
    {const_cast<char*>("nativeEnterForeground"), const_cast<char*>("()V"),
     reinterpret_cast<void*>(nativeEnterForeground)},
    {const_cast<char*>("nativeSendFromGame"),
     const_cast<char*>("(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V"),
     reinterpret_cast<void*>(nativeSendFromGame)},
    {const_cast<char*>("nativeGetBool"), const_cast<char*>("(Ljava/lang/String;Z)Z"),
     reinterpret_cast<void*>(nativeGetBool)},
    {const_cast<char*>("nativeGetInt"), const_cast<char*>("(Ljava/lang/String;I)I"),
     reinterpret_cast<void*>(nativeGetInt)},
    {const_cast<char*>("nativeGetFrameCount"), const_cast<char*>("()J"),
     reinterpret_cast<void*>(nativeGetFrameCount)},
    {const_cast<char*>("nativeStop"), const_cast<char*>("()V"),
     reinterpret_cast<void*>(nativeStop)},
    {const_cast<char*>("nativeContextAttributes"), const_cast<char*>("()[I"),
     reinterpret_cast<void*>(nativeContextAttributes)},
    {const_cast<char*>("nativeSurfaceCreated"), const_cast<char*>("()Z"),
     reinterpret_cast<void*>(nativeSurfaceCreated)},
    {const_cast<char*>("nativeSurfaceChanged"), const_cast<char*>("(II)V"),
     reinterpret_cast<void*>(nativeSurfaceChanged)},
    {const_cast<char*>("nativeTouch"), const_cast<char*>("(IFF)V"),
     reinterpret_cast<void*>(nativeTouch)},
    {const_cast<char*>("nativeBackKey"), const_cast<char*>("()V"),
     reinterpret_cast<void*>(nativeBackKey)},
    {const_cast<char*>("nativeLocate"), const_cast<char*>("(Ljava/lang/String;)[F"),
     reinterpret_cast<void*>(nativeLocate)},
    {const_cast<char*>("nativeHeadlessFrame"), const_cast<char*>("()[B"),
     reinterpret_cast<void*>(nativeHeadlessFrame)},
};

}  // namespace

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
  JNIEnv* env = nullptr;
  if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK) return JNI_ERR;
  jclass local = env->FindClass(kBridgeClass);
  if (!local) {  // NoClassDefFoundError stays pending: loadLibrary reports it
    eng::log("bellhop_jni: class %s not found", kBridgeClass);
    return JNI_ERR;
  }
  g_onGameMessage = env->GetStaticMethodID(local, "onGameMessage", "(Ljava/lang/String;)V");
  if (!g_onGameMessage) {
    eng::log("bellhop_jni: %s has no static void onGameMessage(String)", kBridgeClass);
    env->DeleteLocalRef(local);
    return JNI_ERR;
  }
  if (env->RegisterNatives(local, kMethods, sizeof kMethods / sizeof kMethods[0]) != JNI_OK) {
    eng::log("bellhop_jni: the native methods of %s could not be registered", kBridgeClass);
    env->DeleteLocalRef(local);
    return JNI_ERR;
  }
  g_bridgeClass = static_cast<jclass>(env->NewGlobalRef(local));
  env->DeleteLocalRef(local);
  if (!g_bridgeClass) return JNI_ERR;
  g_vm = vm;
#ifdef __ANDROID__
  // Standard error goes nowhere on a phone: the engine's lines go to logcat as well.
  eng::setLogHook([](std::string_view line) {
    __android_log_print(ANDROID_LOG_INFO, "bellhop", "%.*s", int(line.size()), line.data());
  });
#else
  // Off the phone the library runs under test harnesses, which read standard error as the
  // phone's logcat would be read: every line, the engine's debug lines too.
  eng::setStderrVerbosity(eng::LogVerbosity::Verbose);
#endif
  return JNI_VERSION_1_6;
}

extern "C" JNIEXPORT void JNICALL JNI_OnUnload(JavaVM* vm, void*) {
  JNIEnv* env = nullptr;
  if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) == JNI_OK && g_bridgeClass)
    env->DeleteGlobalRef(g_bridgeClass);
  g_bridgeClass = nullptr;
  g_onGameMessage = nullptr;
  g_vm = nullptr;
}
