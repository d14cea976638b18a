// Linear colour to the output encoding chosen by the program.
gl_FragColor = linearToOutputTexel( gl_FragColor );
