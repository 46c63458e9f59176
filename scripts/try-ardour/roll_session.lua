-- Reopens a saved session headless and records a second take of the Tindral track on the
-- Capture track, so that the sound after reopening can be compared with the first take.
local dir, name = os.getenv ("TRY_SESSION_DIR"), os.getenv ("TRY_SESSION_NAME")
local s = load_session (dir, name)
assert (s, "load_session failed")
Session = Session or s
local capture = Session:route_by_name ("Capture"):to_track ()
capture:rec_enable_control ():set_value (1, PBD.GroupControlDisposition.NoGroup)
Session:request_locate (0, false, ARDOUR.LocateTransportDisposition.MustStop, ARDOUR.TransportRequestSource.TRS_UI)
sleep (0.5)
Session:maybe_enable_record (false)
Session:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
local t0 = os.time ()
while Session:transport_sample () < 4 * 48000 and os.time () - t0 < 30 do sleep (0.1) end
Session:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
while Session:transport_rolling () do sleep (0.1) end
sleep (1)
Session:disable_record (false, false)
Session:save_state ("", false, false, false, false, false)
print ("ROLLED again to", Session:transport_sample ())
close_session ()
