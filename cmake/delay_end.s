# The empty descriptor that ends the list of delay-import descriptors. dlltool's head members put
# their descriptors in .text$2; the linker sorts .text$ sections by name, so this comes right after.
        .section .text$2z,"dw"
        .p2align 2
        .zero 32
