// The translation unit that carries the model programs' precompiled tna.h.
