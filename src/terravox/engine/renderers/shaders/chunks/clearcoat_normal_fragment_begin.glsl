// Not written yet: compiles and does nothing.
