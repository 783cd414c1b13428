# Files of src/lists/
