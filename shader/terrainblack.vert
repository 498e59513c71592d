#version 120

// Terrain drawn dark for the light-ray source: only its silhouette counts.
varying float height;
void main()
{
    height = gl_Vertex.y;
    gl_TexCoord[0] = gl_MultiTexCoord0;
    gl_Position = ftransform();
}
