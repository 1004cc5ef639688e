/*
 * Compiles the scene and song sources and swaps saved changes into the running player. update() is
 * polled between frames and does one thing per call: a changed scene is rebuilt on the spot, while
 * a changed song is compiled, handed to a child process and picked up by a later call. New content
 * is built beside the old and takes over the globals gScene, gSong and gPlayer only once it has
 * succeeded; a failure leaves its reason in sceneError_ or songError_. compile() must come first,
 * and watch() after the player has started.
 */
#include "PreviewContent.h"

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <new>
#include <regex>

#include "ContentSources.h"
#include "SceneMessages.h"
#include "FileStamps.h"
#include "InstrumentPlay.h"
#include "app/SoundOutput.h"
#include "app/ZPlayer.h"
#include "contentc/TextFile.h"
#include "factories/SceneLoader.h"
#include "gpu/Programs.h"
#include "gpu/RenderState.h"
#include "music/Song.h"
#include "render/GlShaderBackend.h"
#include "scene/ZNode.h"

namespace {

// A bare name gives ".". A file directly under the root gives "", which still works since callers
// add "/" and a name.
std::string folderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

// The frames of a WAV file written by `sillow-tool audio`; false when it holds none.
bool readWavSamples(const std::string& path, std::vector<int16_t>* samples) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  constexpr size_t kHeader = 44;
  // Accepts only the plain layout with the data chunk right after a 16-byte format chunk, so the
  // samples start at byte 44. A file that cannot be opened reads as empty and is refused here too.
  if (bytes.size() < kHeader || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(36, 4, "data") != 0) return false;
  // Counts single 16-bit values, not frames; an odd last byte is dropped by the division.
  samples->resize((bytes.size() - kHeader) / sizeof(int16_t));
  std::memcpy(samples->data(), bytes.data() + kHeader, samples->size() * sizeof(int16_t));
  return !samples->empty();
}

}  // namespace

PreviewContent::PreviewContent(std::string sceneFile, std::string songFile)
    : sceneFile_(std::move(sceneFile)), songFile_(std::move(songFile)) {}

// The child is stopped before its output file is removed. Defined in this file because unique_ptr
// needs the full FileStamps type, which the header only declares.
PreviewContent::~PreviewContent() {
  if (renderer_) renderer_->kill();
  if (!renderPath_.empty()) std::remove(renderPath_.c_str());
}

// Empty names are skipped, leaving the pointers null, and scene() and song() then give the
// built-in content. Warnings go to stderr and do not fail the compile.
bool PreviewContent::compile(std::string* error) {
  if (!sceneFile_.empty()) {
    scene_ = std::make_unique<CompiledScene>();
    if (!compileSceneSource(sceneFile_, scene_.get(), error)) return false;
    for (const std::string& warning : scene_->warnings) std::fprintf(stderr, "%s\n", warning.c_str());
  }
  if (!songFile_.empty()) {
    song_ = std::make_unique<CompiledSong>();
    if (!compileSongSource(songFile_, song_.get(), error)) return false;
    for (const std::string& warning : song_->warnings) std::fprintf(stderr, "%s\n", warning.c_str());
    std::fputs(songInstrumentWarnings(song_->packed(), songFile_).c_str(), stderr);
  }
  return true;
}

PackedScene PreviewContent::scene() const { return scene_ ? scene_->packed() : kBuiltinScene; }

SceneMessages PreviewContent::loadMessages() const {
  return SceneMessages(scene(), scene_.get(), sceneFile_,
                       [](const std::string& message) { std::fprintf(stderr, "%s\n", message.c_str()); });
}

PackedSong PreviewContent::song() const { return song_ ? song_->packed() : kBuiltinSong; }

// Built-in content gets no stamps, and update() takes a null pointer as nothing to watch.
void PreviewContent::watch() {
  if (!sceneFile_.empty()) watchScene();
  if (!songFile_.empty()) songStamps_ = std::make_unique<FileStamps>(std::vector<std::string>{songFile_});
}

void PreviewContent::watchScene() {
  // The scene and the shader files it names, in each place the compiler looks for them.
  std::string text;
  readTextFile(sceneFile_, &text);
  std::vector<std::string> files = {sceneFile_};
  // Finds lines such as: source file "glow.glsl". For a scene in show/ that adds glow.glsl in the
  // content directory's shaders folder and show/glow.glsl. The iterator points into text, which
  // must stay unchanged during the loop.
  static const std::regex kShaderFile(R"re(^\s*source\s+file\s+"([^"]*)")re", std::regex::multiline);
  for (auto m = std::sregex_iterator(text.begin(), text.end(), kShaderFile); m != std::sregex_iterator(); ++m) {
    files.push_back(SILLOW_CONTENT_DIR "/shaders/" + (*m)[1].str());
    files.push_back(folderOf(sceneFile_) + "/" + (*m)[1].str());
  }
  sceneStamps_ = std::make_unique<FileStamps>(files);
}

std::string PreviewContent::update() {
  if (sceneStamps_ && sceneStamps_->changed()) {
    const bool reloaded = reloadScene();
    // Done after a failed reload as well, so a shader named only in the faulty text is watched and
    // saving it brings another try.
    watchScene();  // the scene may name other shader files now
    return reloaded ? "scene reloaded" : "scene not reloaded";
  }
  // A finished render is taken in before a new change is looked for, as one renderer_ and one
  // renderPath_ serve a single render at a time.
  int code = 0;
  if (renderer_ && renderer_->exited(&code)) return finishSongRender(code) ? "song swapped in" : "song not swapped in";
  // A song saved while one renders waits for that render to end.
  if (!renderer_ && songStamps_ && songStamps_->changed())
    return startSongRender() ? "song rendering" : "song not rendered";
  return "";
}

bool PreviewContent::reloadScene() {
  auto compiled = std::make_unique<CompiledScene>();
  // A compile error returns before any global is touched, so the running graph goes on
  // undisturbed.
  if (!compileSceneSource(sceneFile_, compiled.get(), &sceneError_)) return false;
  for (const std::string& warning : compiled->warnings) std::fprintf(stderr, "%s\n", warning.c_str());

  // The new graph is built beside the old one, which comes back when a shader or a
  // parameter fails.
  ZScene* oldScene = gScene;
  ZNode* oldRoot = gPlayer->root;
  std::string messages;
  SceneMessages sink(compiled->packed(), compiled.get(), sceneFile_, [&messages](const std::string& text) {
    messages += (messages.empty() ? "" : "\n") + text;
  });
  // The global is switched before loading, so the new nodes join the new scene and the old one
  // stays whole.
  gScene = new ZScene();
  GlShaderBackend backend(&sink);
  gPlayer->root = loadScene(compiled->packed(), backend);
  // Any message at all counts as failure. The half-built scene is destroyed, and scene and root go
  // back together, since the old root belongs to the old scene.
  if (!messages.empty()) {
    destroyScene(gScene);
    gScene = oldScene;
    gPlayer->root = oldRoot;
    sceneError_ = messages;
    return false;
  }
  resetRenderState();  // forgets the old graph's material
  destroyScene(oldScene);
  SceneIterator nodes(gScene);
  while (ZNode* node = nodes.next()) node->precalc();
  // Replaced last, so until the swap has succeeded scene() still describes the graph being shown.
  scene_ = std::move(compiled);
  sceneError_.clear();
  return true;
}

bool PreviewContent::startSongRender() {
  auto compiled = std::make_unique<CompiledSong>();
  if (!compileSongSource(songFile_, compiled.get(), &songError_)) return false;
  for (const std::string& warning : compiled->warnings) std::fprintf(stderr, "%s\n", warning.c_str());
  std::fputs(songInstrumentWarnings(compiled->packed(), songFile_).c_str(), stderr);
  // A fresh process renders the song as the show's start-up does, byte for byte.
  char path[] = "/tmp/sillow-preview-XXXXXX";
  // mkstemp creates the file and writes its real name into path. Only the name is needed, as the
  // child opens the file itself, so the descriptor is closed.
  const int file = mkstemp(path);
  if (file < 0) {
    songError_ = "cannot make a temporary file for the song";
    return false;
  }
  close(file);
  renderPath_ = path;
  renderer_ = std::make_unique<ProgramPipe>();
  std::string error;
  // /proc/self/exe is the running program itself, so the child is the same build. The first
  // argument is the child's own program name.
  if (!renderer_->start("/proc/self/exe", {"sillow-tool", "audio", "--song", songFile_, renderPath_}, &error)) {
    renderer_.reset();
    songError_ = error;
    return false;
  }
  // Held apart from song_ until the samples arrive, so song() goes on describing what is heard.
  renderingSong_ = std::move(compiled);
  songError_.clear();
  return true;
}

bool PreviewContent::finishSongRender(int exitCode) {
  // The child has ended, and clearing renderer_ lets update() start the next render whether or not
  // this one worked.
  renderer_.reset();
  std::vector<int16_t> samples;
  // Needs both a clean exit and a readable file; otherwise the old song plays on.
  const bool read = exitCode == 0 && readWavSamples(renderPath_, &samples);
  std::remove(renderPath_.c_str());
  renderPath_.clear();
  if (!read) {
    songError_ = songFile_ + ": the song render failed";
    return false;
  }

  // The sync nodes read the new cursor from the next frame on; the sound goes on where it was.
  Song* song = createSong(renderingSong_->packed());
  unpackSong(song);
  // Two values make one frame: 882000 samples are 441000 frames, which the length below turns into
  // 10 s.
  song->frameCount = static_cast<int32_t>(samples.size() / 2);
  song->samples = static_cast<int16_t*>(std::malloc(samples.size() * sizeof(int16_t)));
  if (!song->samples) throw std::bad_alloc();
  std::copy(samples.begin(), samples.end(), song->samples);
  destroySong(gSong);  // nothing reads the old one any more: the sound output has its own copy
  gSong = song;
  song_ = std::move(renderingSong_);
  gPlayer->musicLength = static_cast<float>(song->frameCount / 44100.0);
  // Time and play state are taken before the seek, so a paused show stays paused and one at
  // another speed stays silent.
  const float time = gPlayer->showTime;
  const bool playing = !gPlayer->stopped;
  if (gSoundOutput) {
    gSoundOutput->stop();  // the device no longer reads the old buffer
    gSoundOutput->fill(static_cast<size_t>(song->frameCount), song->samples);
  }
  gPlayer->seek(time, playing);
  return true;
}
