/*
 * Gives the session and the configuration their audio ports over one shared sound pack.
 * session_audio turns the session's sound and music requests into sound pack calls and counts the
 * sounds accepted. observer answers the configuration's switches and starts and stops the output.
 * The constructor installs observer as the configuration's audio port and the destructor stops
 * audio and removes it. start sets the pack's paths, adds the once-a-second collection hook, and
 * starts audio on the first call only.
 */
#include "app/wx/mw_audio.h"

#include "app/main_loop.h"
#include "audio/audio_mixer.h"
#include "audio/audio_output.h"
#include "audio/audio_playouts.h"
#include "audio/file_playout.h"
#include "audio/music_channel.h"
#include "audio/music_operation.h"
#include "audio/soundpack.h"
#include "config/config_directory.h"
#include "config/config_ports.h"
#include "config/tessel_config.h"
#include "core/string_buffer.h"

class kesl_mw_audio::session_audio : public kesl_audio_port {
 public:
  explicit session_audio(kesl_mw_audio& audio) : audio_(audio) {}

  void play_sound(const std::string& name) override {
    // Only sounds the pack accepts are counted.
    if (audio_.soundpack_->try_play_sound(name.c_str())) ++audio_.sounds_queued_;
  }

  bool music_operation(const kesl_soundpack_rpc::music_playout_data& message, std::string* failure_reason) override {
    kesl_music_operation operation;
    operation.channel_name = message.channel_name();
    operation.op = message.op();
    operation.fadein = message.fadein();
    operation.fadeout = message.fadeout();
    operation.loop = message.loop();
    operation.filename = message.filename();
    string_buffer reason;
    const bool done = audio_.soundpack_->control_music_playout(operation, reason);
    // The reason is copied out only on failure, and only when the caller asked for it.
    if (!done && failure_reason) *failure_reason = reason.c_str();
    return done;
  }

 private:
  kesl_mw_audio& audio_;
};

class kesl_mw_audio::observer : public kesl_config_audio_port {
 public:
  explicit observer(kesl_soundpack& soundpack) : soundpack_(soundpack) {}
  bool running() const override { return audio_output_running(); }
  bool start() override { return start_portaudio(); }
  void stop() override { stop_portaudio(); }
  void set_sound_effects_muted(bool muted) override {
    if (muted)
      soundpack_.mute_sound_effects();
    else
      soundpack_.unmute_sound_effects();
  }
  void set_music_suspended(bool suspended) override { soundpack_.set_music_suspended(suspended); }

 private:
  kesl_soundpack& soundpack_;
};

kesl_mw_audio::kesl_mw_audio(TesselConfig& config, kesl_main_loop& loop)
    : config_(config),
      loop_(loop),
      soundpack_(std::make_unique<kesl_soundpack>()),
      session_audio_(std::make_unique<session_audio>(*this)),
      observer_(std::make_unique<observer>(*soundpack_)) {
  kesl_config_ports ports = config_.ports();
  ports.audio = observer_.get();
  config_.set_ports(ports);
}

kesl_mw_audio::~kesl_mw_audio() {
  stop();
  kesl_config_ports ports = config_.ports();
  // Puts back the default port only if no other port has replaced this one since.
  if (ports.audio == observer_.get()) {
    ports.audio = kesl_config_ports().audio;
    config_.set_ports(ports);
  }
}

void kesl_mw_audio::start() {
  soundpack_->set_paths(kesl_client_get_config_directory(), nullptr);
  // The hook id doubles as a guard, so a second start adds no second hook; stop clears it to 0.
  if (collect_hook_ == 0) collect_hook_ = loop_.add_once_a_second_hook([] { collect_finished_audio_objects(); });
  // Later starts only refresh the paths and the hook; audio is started at most once.
  if (started_once_) return;
  started_once_ = true;
  config_.start_audio_at_startup();
}

void kesl_mw_audio::stop() {
  if (collect_hook_ != 0) {
    loop_.remove_once_a_second_hook(collect_hook_);
    collect_hook_ = 0;
  }
  // The output is stopped only while it runs, so stop may run twice, once directly and once from
  // the destructor.
  if (audio_output_running()) stop_portaudio();
}

kesl_audio_port& kesl_mw_audio::session_port() { return *session_audio_; }

// The thud plays whatever the effects switch says: a walk that goes nowhere
// has no other feedback while the map is hidden.
void kesl_mw_audio::play_wall_bump() {
  if (!audio_output_running()) return;
  new kesl_audio_wall_bump;  // owned by the mixer from here on
}

std::vector<kesl_mw_audio::channel_state> kesl_mw_audio::music_channels() const {
  std::vector<channel_state> out;
  for (soundpack_music_channel* channel : soundpack_->music_channel_list()) {
    channel_state state;
    state.name = channel->name();
    // A channel with nothing playing keeps an empty file name.
    if (kesl_file_playout_object* current = channel->current()) state.current_file = current->file_name();
    out.push_back(std::move(state));
  }
  return out;
}
