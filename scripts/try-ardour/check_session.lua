-- Reopens a saved session headless and prints the Tindral insert's values and preset, so
-- that the try can compare them with what make_session.lua set.
local dir, name = os.getenv ("TRY_SESSION_DIR"), os.getenv ("TRY_SESSION_NAME")
local s = load_session (dir, name)
assert (s, "load_session failed")
Session = Session or s
for t in Session:get_tracks ():iter () do
	for i = 0, 8 do
		local p = t:nth_plugin (i)
		if p:isnil () then break end
		local plug = p:to_insert ():plugin (0)
		print ("INSERT", i, plug:name (), plug:unique_id ())
		if plug:name ():find ("Tindral") then
			local n = 0
			for j = 0, plug:parameter_count () - 1 do
				if plug:parameter_is_control (j) then
					local label = plug:parameter_label (j)
					if plug:parameter_is_input (j) and (label == "Volume" or label == "Filter Cutoff"
						or label == "Filter Type" or label == "Reverb Mix") then
						local al = ARDOUR.LuaAPI.plugin_automation (p, n)
						local ac = p:to_automatable ():automation_control (
							Evoral.Parameter (ARDOUR.AutomationType.PluginAutomation, 0, j), false)
						print ("VALUE", label, ARDOUR.LuaAPI.get_processor_param (p, n, true),
							"automation state", ac:automation_state (), "events", al:size ())
					end
					n = n + 1
				end
			end
			print ("LAST PRESET", plug:last_preset ().label, plug:last_preset ().valid)
		end
	end
end
close_session ()
