// The lilv test host: installing the bundle, the world, instances, MIDI, presets, state.
#include "tests/host/lv2_host.h"

#include <lv2/atom/atom.h>
#include <lv2/atom/util.h>
#include <lv2/midi/midi.h>
#include <lv2/urid/urid.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace Tindral::test {

namespace fs = std::filesystem;

std::string lv2BundlePath() {
  const char* dir = std::getenv("TINDRAL_BUILD_DIR");
  // An unset variable and an empty one both fall back to the folder fixed at build time.
  std::string build = dir != nullptr && *dir != 0 ? dir : TINDRAL_DEFAULT_BUILD_DIR;
  return build + "/Tindral.lv2";
}

Lv2World::Lv2World() {
  // mkdtemp replaces the X characters in place, so this must be a writable array and not a pointer
  // to a literal.
  char pattern[] = "/tmp/tindral-lv2-host-XXXXXX";
  const char* made = mkdtemp(pattern);
  if (made == nullptr) throw std::runtime_error("no scratch folder");
  home_ = made;
  lv2Folder_ = home_ / ".lv2";
  // The parent folder must exist before the copy. A bundle is itself a folder, so the copy has to
  // be recursive.
  fs::create_directories(lv2Folder_);
  fs::copy(lv2BundlePath(), lv2Folder_ / "Tindral.lv2", fs::copy_options::recursive);

  world_ = lilv_world_new();
  // This path replaces lilv's default search path, so bundles installed in the user's home are not
  // found. The system folder stays in because the LV2 specification bundles are usually there. The
  // option must be set before load_all, which does the searching.
  const std::string path = lv2Folder_.string() + ":/usr/lib/lv2";
  LilvNode* pathNode = lilv_new_string(world_, path.c_str());
  lilv_world_set_option(world_, LILV_OPTION_LV2_PATH, pathNode);
  lilv_node_free(pathNode);
  lilv_world_load_all(world_);
  LilvNode* pluginUri = uri("https://brellic.example/plugins/tindral");
  // The result is null when the bundle was not found, which the Lv2Instance constructor checks.
  // The plugin belongs to the world and is not freed separately.
  plugin_ = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world_), pluginUri);
  lilv_node_free(pluginUri);
}

Lv2World::~Lv2World() {
  // The world goes first, while its files still exist. Instances refer to it and must be destroyed
  // earlier. The error_code overload keeps a failed removal from throwing out of the destructor.
  lilv_world_free(world_);
  std::error_code ignored;
  fs::remove_all(home_, ignored);
}

// Each early return leaves instance_ null, which the destructor takes as nothing to do. The
// plug-in is given addresses of this object's members and buffers, so the object must stay in
// place and the connected buffers must not be resized.
Lv2Instance::Lv2Instance(Lv2World& world, double sampleRate, uint32_t maxBlock)
    : world_(world), maxBlock_(maxBlock), left_(maxBlock), right_(maxBlock) {
  const LilvPlugin* plugin = world.plugin();
  if (plugin == nullptr) return;
  lv2_atom_forge_init(&forge_, world.urids().mapFeature());
  frameTime_ = world.urids().map(LV2_ATOM__frameTime);
  midiEvent_ = world.urids().map(LV2_MIDI__MidiEvent);
  mapFeature_ = {LV2_URID__map, world.urids().mapFeature()};
  unmapFeature_ = {LV2_URID__unmap, world.urids().unmapFeature()};
  schedule_.handle = this;
  schedule_.schedule_work = [](LV2_Worker_Schedule_Handle handle, uint32_t size, const void* data) {
    // The bytes are copied because the caller's data need only last for this call. Nothing is
    // worked on here: run() carries out the jobs once the audio call has returned.
    const auto* bytes = static_cast<const uint8_t*>(data);
    static_cast<Lv2Instance*>(handle)->pendingWork_.emplace_back(bytes, bytes + size);
    return LV2_WORKER_SUCCESS;
  };
  scheduleFeature_ = {LV2_WORKER__schedule, &schedule_};
  features_[0] = &mapFeature_;
  features_[1] = &unmapFeature_;
  features_[2] = &scheduleFeature_;
  // The feature list has no count; the plug-in finds its end by this null.
  features_[3] = nullptr;
  instance_ = lilv_plugin_instantiate(plugin, sampleRate, features_);
  if (instance_ == nullptr) return;

  const uint32_t count = lilv_plugin_get_num_ports(plugin);
  // Sized once, before any address is taken: a later growth would leave the connected ports
  // pointing at freed memory.
  controls_.assign(count, 0.0f);
  std::vector<float> defaults(count, 0.0f);
  lilv_plugin_get_port_ranges_float(plugin, nullptr, nullptr, defaults.data());
  LilvNode* controlClass = world.uri(LILV_URI_CONTROL_PORT);
  LilvNode* audioClass = world.uri(LILV_URI_AUDIO_PORT);
  LilvNode* atomClass = world.uri(LV2_ATOM__AtomPort);
  // Room for a block's worth of MIDI: a large sequence buffer, 8-byte aligned.
  atomBuffer_.assign(65536 / sizeof(uint64_t), 0);
  // Storage in 64-bit units gives atoms the 8-byte alignment they need. This one is 1024 units, or
  // 8192 bytes.
  notifyBuffer_.assign(8192 / sizeof(uint64_t), 0);
  LilvNode* inputClass = world.uri(LILV_URI_INPUT_PORT);
  int audioOutputs = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const LilvPort* port = lilv_plugin_get_port_by_index(plugin, i);
    portIndex_[lilv_node_as_string(lilv_port_get_symbol(plugin, port))] = i;
    if (lilv_port_is_a(plugin, port, controlClass)) {
      controls_[i] = defaults[i];
      lilv_instance_connect_port(instance_, i, &controls_[i]);
    } else if (lilv_port_is_a(plugin, port, audioClass)) {
      // The first audio port gets the left buffer and any later one the right, so the order of the
      // ports decides the sides.
      lilv_instance_connect_port(instance_, i, audioOutputs++ == 0 ? left_.data() : right_.data());
    } else if (lilv_port_is_a(plugin, port, atomClass)) {
      // Atom ports are told apart by direction: the input reads the sequence run() builds, the
      // output writes what notified() reads.
      const bool input = lilv_port_is_a(plugin, port, inputClass);
      lilv_instance_connect_port(instance_, i, input ? atomBuffer_.data() : notifyBuffer_.data());
    }
  }
  lilv_node_free(inputClass);
  lilv_node_free(controlClass);
  lilv_node_free(audioClass);
  lilv_node_free(atomClass);
  lilv_instance_activate(instance_);
}

Lv2Instance::~Lv2Instance() {
  if (instance_ == nullptr) return;
  lilv_instance_deactivate(instance_);
  lilv_instance_free(instance_);
}

// Plays one block. frames must not exceed maxBlock_, the size of the connected audio buffers;
// render() keeps to that, other callers must do so themselves. The MIDI frames count from the
// start of this block and must not decrease.
void Lv2Instance::run(uint32_t frames, const std::vector<MidiAt>& midi, float* left, float* right) {
  // Setting the buffer again rewinds the forge, so each block overwrites the sequence of the one
  // before.
  lv2_atom_forge_set_buffer(&forge_, reinterpret_cast<uint8_t*>(atomBuffer_.data()),
                            atomBuffer_.size() * sizeof(uint64_t));
  LV2_Atom_Forge_Frame frame;
  lv2_atom_forge_sequence_head(&forge_, &frame, frameTime_);
  // Queued atoms are stamped with frame 0 and so must come before the MIDI: a sequence has to be
  // in time order.
  for (const std::vector<uint8_t>& atom : pendingAtoms_) {
    lv2_atom_forge_frame_time(&forge_, 0);
    // These bytes already include the atom's own header, so they are written whole. A MIDI event
    // below gets its header from the forge first.
    lv2_atom_forge_write(&forge_, atom.data(), static_cast<uint32_t>(atom.size()));
  }
  pendingAtoms_.clear();
  for (const MidiAt& m : midi) {
    const uint8_t bytes[3] = {m.status, m.data1, m.data2};
    lv2_atom_forge_frame_time(&forge_, m.frame);
    lv2_atom_forge_atom(&forge_, 3, midiEvent_);
    lv2_atom_forge_write(&forge_, bytes, 3);
  }
  lv2_atom_forge_pop(&forge_, &frame);
  // The notify port's capacity, as a host sets it before each run.
  auto* notify = reinterpret_cast<LV2_Atom_Sequence*>(notifyBuffer_.data());
  notify->atom.type = 0;
  // An atom's size leaves out its 8-byte header, so 8192 bytes of buffer are announced as 8184. A
  // plug-in that writes a sequence replaces both fields, so the type tells afterwards whether
  // there is output.
  notify->atom.size = static_cast<uint32_t>(notifyBuffer_.size() * sizeof(uint64_t) - sizeof(LV2_Atom));
  lilv_instance_run(instance_, frames);
  // The ports stay connected to the internal buffers, so the sound is copied to wherever the
  // caller wants this block.
  std::copy_n(left_.data(), frames, left);
  std::copy_n(right_.data(), frames, right);
  if (onNotify && notify->atom.type == world_.urids().map(LV2_ATOM__Sequence)) {
    LV2_ATOM_SEQUENCE_FOREACH(notify, event) onNotify(&event->body);
  }
  const auto* worker = static_cast<const LV2_Worker_Interface*>(
      lilv_instance_get_extension_data(instance_, LV2_WORKER__interface));
  std::vector<std::vector<uint8_t>> jobs;
  // The swap empties the queue before any job runs. Work scheduled by a job then waits for the
  // next run and does not alter the list being walked.
  jobs.swap(pendingWork_);
  for (const std::vector<uint8_t>& job : jobs) {
    if (worker == nullptr) continue;
    // Jobs run on the calling thread after the audio call, so their effect can be heard from the
    // next block on. Responses are accepted and dropped.
    worker->work(
        lilv_instance_get_handle(instance_),
        [](LV2_Worker_Respond_Handle, uint32_t, const void*) { return LV2_WORKER_SUCCESS; }, nullptr,
        static_cast<uint32_t>(job.size()), job.data());
  }
}

// Copies the atom for the next run(), so the caller's memory is free at once. The size must count
// the header as well as the body.
void Lv2Instance::sendAtom(const void* atom, uint32_t size) {
  const auto* bytes = static_cast<const uint8_t*>(atom);
  pendingAtoms_.emplace_back(bytes, bytes + size);
}

Stereo Lv2Instance::render(int64_t frames, int32_t block, const std::vector<MidiAt>& midi) {
  Stereo out;
  out.left.assign(static_cast<size_t>(frames), 0.0f);
  out.right.assign(static_cast<size_t>(frames), 0.0f);
  // No step is longer than the connected buffers. block must be above zero, since the loop
  // advances by it.
  const int32_t step = std::min<int32_t>(block, static_cast<int32_t>(maxBlock_));
  std::vector<MidiAt> inBlock;
  for (int64_t start = 0; start < frames; start += step) {
    // The last block takes what is left: 600 frames in steps of 256 give 256, 256 and 88.
    const auto n = static_cast<uint32_t>(std::min<int64_t>(step, frames - start));
    inBlock.clear();
    for (const MidiAt& m : midi) {
      // Frames in midi count from the start of the whole render and are made relative to the
      // block: with steps of 256, an event at 300 lands at 44 in the second block. One at a
      // block's end belongs to the next.
      if (m.frame >= start && m.frame < start + n)
        inBlock.push_back({m.frame - start, m.status, m.data1, m.data2});
    }
    run(n, inBlock, out.left.data() + start, out.right.data() + start);
  }
  return out;
}

// The pointers lead into the notify buffer and hold only until the next run(). After a render of
// several blocks just the last block's events are here; onNotify sees those of each block.
std::vector<const LV2_Atom*> Lv2Instance::notified() const {
  std::vector<const LV2_Atom*> events;
  const auto* sequence = reinterpret_cast<const LV2_Atom_Sequence*>(notifyBuffer_.data());
  if (sequence->atom.type != world_.urids().map(LV2_ATOM__Sequence)) return events;
  LV2_ATOM_SEQUENCE_FOREACH(sequence, event) events.push_back(&event->body);
  return events;
}

float Lv2Instance::port(const std::string& symbol) const {
  // Both lookups throw for an unknown symbol, so a misspelt port fails loudly instead of reading
  // as zero.
  return controls_.at(portIndex_.at(symbol));
}

void Lv2Instance::setPort(const std::string& symbol, float value) {
  // The port is connected to this very element, so the plug-in sees the value at its next run.
  controls_.at(portIndex_.at(symbol)) = value;
}

namespace {

// lilv's port callbacks: values by symbol into the instance's control array, and back.
void setPortValue(const char* symbol, void* user, const void* value, uint32_t size, uint32_t type) {
  auto* self = static_cast<Lv2Instance*>(user);
  (void)type;  // lilv hands port values over as floats
  // A value of another size is ignored. memcpy is used because the pointer comes without a promise
  // of float alignment.
  if (size == sizeof(float)) {
    float v = 0.0f;
    std::memcpy(&v, value, sizeof v);
    self->setPort(symbol, v);
  }
}

// The values lilv asks for while saving: copies that live until the state is made.
struct PortReader {
  Lv2Instance* instance;
  LV2_URID floatType;
  std::vector<float> values;
};

const void* getPortValue(const char* symbol, void* user, uint32_t* size, uint32_t* type) {
  auto* reader = static_cast<PortReader*>(user);
  // The pointer returned below leads into this vector, so an append must not move it. saveState()
  // reserves one place per port for that reason.
  reader->values.push_back(reader->instance->port(symbol));
  *size = sizeof(float);
  *type = reader->floatType;
  return &reader->values.back();
}

}  // namespace

bool Lv2Instance::loadPreset(const std::string& presetUri) {
  LilvNode* node = world_.uri(presetUri.c_str());
  // Loading the world reads the bundles' manifests; the preset's values can be in a file the
  // manifest only refers to. Without this step the state could be built without them.
  lilv_world_load_resource(world_.world(), node);
  LilvState* state = lilv_state_new_from_world(world_.world(), world_.urids().mapFeature(), node);
  lilv_node_free(node);
  if (state == nullptr) return false;
  // Port values come back through setPortValue into controls_; anything else the plug-in saved
  // goes through its own state interface, which gets the same features as at instantiation.
  lilv_state_restore(state, instance_, setPortValue, this, 0, features_);
  lilv_state_free(state);
  return true;
}

std::string Lv2Instance::saveState() {
  const LilvPlugin* plugin = world_.plugin();
  const uint32_t count = lilv_plugin_get_num_ports(plugin);
  PortReader reader{this, world_.urids().map(LV2_ATOM__Float), {}};
  reader.values.reserve(count);  // the pointers handed out stay valid
  // The state's files go next to the .lv2 folder inside the scratch home, so the world's
  // destructor removes them too.
  const std::string dir = (world_.lv2Folder().parent_path() / "state").string();
  LilvState* state =
      lilv_state_new_from_instance(plugin, instance_, world_.urids().mapFeature(), nullptr, dir.c_str(),
                                   dir.c_str(), dir.c_str(), getPortValue, &reader, 0, features_);
  if (state == nullptr) return {};
  // lilv allocates this text, so it is released with lilv_free after the copy. The result is empty
  // if either making the state or writing it out fails.
  char* text = lilv_state_to_string(world_.world(), world_.urids().mapFeature(),
                                    world_.urids().unmapFeature(), state, "urn:tindral:test-state", nullptr);
  std::string result = text != nullptr ? text : "";
  lilv_free(text);
  lilv_state_free(state);
  return result;
}

bool Lv2Instance::restoreState(const std::string& text) {
  // Takes text as saveState() returns it. From here on the path is the same as for a preset, and
  // false means that lilv could not build a state from the text.
  LilvState* state = lilv_state_new_from_string(world_.world(), world_.urids().mapFeature(), text.c_str());
  if (state == nullptr) return false;
  lilv_state_restore(state, instance_, setPortValue, this, 0, features_);
  lilv_state_free(state);
  return true;
}

}  // namespace Tindral::test
