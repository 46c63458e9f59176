ardour {
	["type"]    = "dsp",
	name        = "Tindral Try Notes",
	category    = "Utility",
	license     = "GPL-3.0-or-later",
	author      = "Tindral",
	description = [[A fixed note pattern that follows the transport: a three-note chord every half second, each held 0.4 s. Feeds the instrument behind it when no MIDI region can be made from a script.]]
}

-- The chord and its timing, in samples at the session's rate.
local kNotes = { 48, 55, 64 }
local period = 24000
local hold = 19200

function dsp_ioconfig ()
	return { { midi_in = 1, midi_out = 1, audio_in = 0, audio_out = 0 } }
end

function dsp_init (rate)
	period = math.floor (rate / 2)
	hold = math.floor (rate * 0.4)
end

function dsp_run (_, _, n_samples)
	local count = 1
	local function send (time, data)
		midiout[count] = { time = time, data = data }
		count = count + 1
	end
	-- What comes in passes through first.
	for _, b in pairs (midiin) do send (b["time"], b["data"]) end
	if not Session:transport_rolling () then return end
	local start = Session:transport_sample ()
	for i = 0, n_samples - 1 do
		local phase = (start + i) % period
		if phase == 0 then
			for _, n in ipairs (kNotes) do send (i + 1, { 0x90, n, 100 }) end
		elseif phase == hold then
			for _, n in ipairs (kNotes) do send (i + 1, { 0x80, n, 0 }) end
		end
	end
end
