// Command-line parsing and the render sequence of tindral-render.
