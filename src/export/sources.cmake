# Files of src/export/
