"""Shows what the module makes of a few object paths."""
import qarn

print("qarn imported:", qarn.__name__)
