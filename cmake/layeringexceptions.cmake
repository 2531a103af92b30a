# Includes of a core folder above the including file's own that are still to
# be taken out ("file: header", paths below src/). The layering check lets
# these through and no other; each one removed goes from this list, and the
# list is to end empty.
set(VITRO_LAYERING_EXCEPTIONS
)
