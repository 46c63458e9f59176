// Plug-in layer.
