-- Builds a session headless: a MIDI track with Tindral (LV2 or VST 3, TRY_PLUGIN_TYPE), the
-- note pattern in front of it, a factory preset loaded through Ardour, cutoff automation
-- over the session range, one parameter changed by hand; saves it. Prints what it did.
local dir, name = os.getenv ("TRY_SESSION_DIR"), os.getenv ("TRY_SESSION_NAME")
local ptype = os.getenv ("TRY_PLUGIN_TYPE") or "LV2"
local rate = 48000
local seconds = 4

local s = create_session (dir, name, rate)
assert (s, "create_session failed")
Session = Session or s

local pi = ARDOUR.LuaAPI.new_plugin_info ("Tindral", ARDOUR.PluginType[ptype])
assert (not pi:isnil (), "Tindral (" .. ptype .. ") is not among Ardour's plug-ins")
print ("FOUND", pi.name, pi.unique_id, pi.category, pi.creator)

local tl = Session:new_midi_track (ARDOUR.ChanCount (ARDOUR.DataType ("midi"), 1),
	ARDOUR.ChanCount (ARDOUR.DataType ("audio"), 2), true, pi, nil, nil, 1, "Tindral",
	ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true, false)
local track = tl:front ()
assert (track and not track:isnil (), "no track")

local gen = ARDOUR.LuaAPI.new_luaproc (Session, "Tindral Try Notes")
assert (not gen:isnil (), "note pattern script not found")
assert (track:add_processor_by_index (gen, 0, nil, true) == 0, "cannot add the note pattern")

local proc
for i = 0, 8 do
	local p = track:nth_plugin (i)
	if p:isnil () then break end
	if p:to_insert ():plugin (0):name ():find ("Tindral") then proc = p end
end
assert (proc, "no Tindral insert on the track")
local plug = proc:to_insert ():plugin (0)

-- A parameter by its label: its index among the control inputs (as set_processor_param
-- counts them) and its parameter number (as automation controls are keyed).
function param_index (label)
	local n = 0
	for j = 0, plug:parameter_count () - 1 do
		if plug:parameter_is_control (j) then
			if plug:parameter_is_input (j) and plug:parameter_label (j) == label then return n, j end
			n = n + 1
		end
	end
	error ("no parameter " .. label)
end

local preset = plug:preset_by_label (os.getenv ("TRY_PRESET") or "Soft Pad")
if preset then
	print ("PRESET load", preset.label, preset.uri, plug:load_preset (preset))
else
	print ("PRESET none loaded")
end

-- Cutoff from 200 Hz up to 12 kHz over the range, played back as automation.
local cutoff, cutoff_id = param_index ("Filter Cutoff")
local al, cl, pd = ARDOUR.LuaAPI.plugin_automation (proc, cutoff)
assert (not al:isnil (), "cutoff is not automatable")
print ("CUTOFF range", pd.lower, pd.upper, "logarithmic", pd.logarithmic)
local fixed = tonumber (os.getenv ("TRY_CUTOFF") or "")
if fixed then
	-- A fixed cutoff instead of the sweep: the reference the sweep is compared with.
	ARDOUR.LuaAPI.set_processor_param (proc, cutoff, fixed)
	print ("CUTOFF fixed", ARDOUR.LuaAPI.get_processor_param (proc, cutoff, true))
else
	al:clear_list ()
	for i = 0, 8 do
		local v = 200 * math.exp (math.log (12000 / 200) * i / 8)
		cl:add (Temporal.timepos_t (math.floor (i * seconds * rate / 8)), v, false, false)
	end
	local ac = proc:to_automatable ():automation_control (
		Evoral.Parameter (ARDOUR.AutomationType.PluginAutomation, 0, cutoff_id), false)
	assert (not ac:isnil (), "no cutoff control")
	ac:set_automation_state (ARDOUR.AutoState.Play)
	print ("CUTOFF automation", ac:automation_state (), "events", al:size ())
end

-- A parameter changed by hand after the preset: the volume.
local volume = param_index ("Volume")
ARDOUR.LuaAPI.set_processor_param (proc, volume, -3.5)
print ("SET Volume", ARDOUR.LuaAPI.get_processor_param (proc, volume, true))
print ("LAST PRESET", plug:last_preset ().label, plug:last_preset ().valid)

-- Render: an audio track records Tindral's output while the transport rolls for the
-- pattern's length on the engine's clock; the take lands in the session's audio files.
local capture = Session:new_audio_track (2, 2, nil, 1, "Capture", ARDOUR.PresentationInfo.max_order,
	ARDOUR.TrackMode.Normal, true):front ()
capture:input ():disconnect_all (nil)
for c = 0, 1 do
	local from = track:output ():audio (c):name ()
	assert (capture:input ():audio (c):connect (from) == 0, "cannot connect " .. from)
end
capture:rec_enable_control ():set_value (1, PBD.GroupControlDisposition.NoGroup)
Session:maybe_enable_record (false)
Session:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
local t0 = os.time ()
while Session:transport_sample () < seconds * rate and os.time () - t0 < 30 do sleep (0.1) end
Session:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
while Session:transport_rolling () do sleep (0.1) end
sleep (1)
Session:disable_record (false, false)
print ("ROLLED to", Session:transport_sample ())

Session:save_state ("", false, false, false, false, false)
print ("SAVED", Session:path ())
close_session ()
